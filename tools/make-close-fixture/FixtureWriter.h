// TWriter: the fixture tools' statements, each with its named parameters
// as text ("<null>" binds null), in the caller's transaction.
#pragma once

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>
#include <utility>
#include <vector>

class TWriter {
public:
    TWriter(TVxFBDatabase& db, TVxFBTransaction& tr) : q_(db, tr) {}

    void Sql(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params = {})
    {
        q_.SetSQL(sql);
        for (const auto& [name, value] : params) {
            if (value == "<null>") q_.ParamByName(name).Clear();
            else q_.ParamByName(name).SetAsString(value);
        }
        q_.ExecQuery();
        q_.Close();
    }
    void Key(const std::string& key, const std::string& value)
    {
        Sql("update or insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values (:K, :V) matching (KEY_NAME)",
            {{"K", key}, {"V", value}});
    }

private:
    TVxFBQuery q_;
};

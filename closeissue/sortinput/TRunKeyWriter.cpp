// List. keys in the run's transaction (see TRunKeyWriter.h).
#include "closeissue/sortinput/TRunKeyWriter.h"

#include "platform/fb/TVxFBQuery.h"

void TRunKeyWriter::WriteString(const std::string& key, const std::string& text)
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("update TBL_CONFIG set KEY_VALUE = :key_value where KEY_NAME = :key_name");
    q.ParamByName("key_value").SetAsString(text);
    q.ParamByName("key_name").SetAsString(key);
    q.ExecQuery();
    if (q.RowsAffected() > 0) return;
    q.SetSQL("insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values (:key_name, :key_value)");
    q.ParamByName("key_value").SetAsString(text);
    q.ParamByName("key_name").SetAsString(key);
    q.ExecQuery();
}

std::string TRunKeyWriter::ReadString(const std::string& key)
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select KEY_VALUE from TBL_CONFIG where KEY_NAME = :key_name");
    q.ParamByName("key_name").SetAsString(key);
    q.ExecQuery();
    std::string text = q.Eof() ? std::string() : q.FieldByName("KEY_VALUE").AsString();
    q.Close();
    return text;
}

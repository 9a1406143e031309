// TVxSubscriber: the defaults a new subscriber starts with. The names come
// from the configuration schema (the keys below List > Subscriber > Default,
// each named after a column of the subscriber row); the values are the
// configured ones of "List.Subscriber.Default." + name.
//
//   TVxSubscriber defaults(schemaFile, [](const std::string& key) { return GetConfigString(key); });
//   for (auto d = defaults.First(); !d.Name.empty(); d = defaults.Next()) assign(d.Name, d.Value);
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TVxDefault {
    std::string Name;   // a column of the subscriber row; empty past the end
    std::string Value;  // the configured value as text; empty when not set
};

class TVxSubscriber {
public:
    using TReadKey = std::function<std::string(const std::string& key)>;

    // Raises EVxException when the schema file cannot be read as XML.
    TVxSubscriber(const std::string& schemaFile, const TReadKey& readKey);

    TVxDefault First();
    TVxDefault Next();
    const std::vector<TVxDefault>& Defaults() const { return defaults_; }

private:
    TVxDefault At(std::size_t index) const;

    std::vector<TVxDefault> defaults_;
    std::size_t cursor_ = 0;
};

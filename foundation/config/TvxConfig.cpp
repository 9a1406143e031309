// The configuration service: each operation is one call on the store object
// under the service's lock.
#include "foundation/config/TvxConfig.h"

#include "foundation/config/VxConfigHost.h"

// Creates the Python store object and passes schema, database and value requests on to it.
// Construction installs the host module before the import, so vx_config can already import it
// while loading, and keeps the new object in config_, which the later calls share. Values to be
// written first go through StoreArgument, which narrows the variant types to a few; values read
// are returned as the call gives them.
TvxConfig::TvxConfig(TVxPythonEngine& engine, TVxPythonVar& exchange) : engine_(engine), exchange_(exchange)
{
    std::lock_guard<std::mutex> guard(lock_);
    InstallConfigHost(engine);
    ExecPythonScript("import vx_config", engine_);
    config_ = ExecPythonExpression("vx_config.vxConfig()", exchange_, engine_);
}

void TvxConfig::SetSchema(const std::string& fileName)
{
    std::lock_guard<std::mutex> guard(lock_);
    config_.Call("SetSchema", {TVxVariant(fileName)});
    // Recorded only after the call returns, so a schema the store refuses leaves the previous name
    // standing.
    schemaFile_ = fileName;
}

std::string TvxConfig::SchemaFile() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return schemaFile_;
}

void TvxConfig::AddEngine(const std::string& kind, const std::string& scope, const std::string& hive,
                          const std::string& registryPath)
{
    std::lock_guard<std::mutex> guard(lock_);
    config_.Call("AddEngine", {TVxVariant(kind), TVxVariant(scope), TVxVariant(hive), TVxVariant(registryPath)});
}

void TvxConfig::ChangeDatabase(const std::string& scope, const std::string& databaseName,
                               const std::string& userName, const std::string& password)
{
    std::lock_guard<std::mutex> guard(lock_);
    config_.Call("ChangeDatabase",
                 {TVxVariant(scope), TVxVariant(databaseName), TVxVariant(userName), TVxVariant(password)});
}

TVxVariant TvxConfig::GetConfigValue(const std::string& key)
{
    // Declared outside the block so that it outlives the guard: the lock covers the Python call
    // and the assignment, not the return.
    TVxVariant answer;
    {
        std::lock_guard<std::mutex> guard(lock_);
        answer = config_.Call("getConfigValue", {TVxVariant(key)});
    }
    return answer;
}

void TvxConfig::SetConfigValue(const std::string& key, const TVxVariant& value)
{
    std::lock_guard<std::mutex> guard(lock_);
    config_.Call("setConfigValue", {TVxVariant(key), StoreArgument(value)});
}

void TvxConfig::SaveTransientValues()
{
    std::lock_guard<std::mutex> guard(lock_);
    config_.Call("saveTransientValues");
}

TVxVariant TvxConfig::StoreArgument(const TVxVariant& value)
{
    switch (value.Type()) {
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::ShortInt:
    case TVarType::Word:
        return TVxVariant(static_cast<std::int32_t>(value.IntValue()));
    case TVarType::LongWord:  // the same 32 bits
        // Values above 2147483647 turn negative: 4294967295 goes out as -1.
        return TVxVariant(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.IntValue())));
    case TVarType::Byte:
        return TVxVariant(static_cast<std::uint8_t>(value.IntValue()));
    case TVarType::Single:
    case TVarType::Double:
        return TVxVariant(value.FloatValue());
    case TVarType::Currency:
    case TVarType::Date:
        return value;
    case TVarType::Boolean:
        // Any nonzero number counts as true, so a Boolean held as -1 also goes out as 1.
        return TVxVariant(static_cast<std::int32_t>(value.IntValue() != 0 ? 1 : 0));
    default:  // empty, text, 64-bit integer, object: the text; a null raises here
        return TVxVariant(value.AsString());
    }
}

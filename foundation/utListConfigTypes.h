// The building blocks of the second configuration tree: this unit's own
// TConfigNode, TConfigType and key classes, of the same design as the
// program's tree but taking the tree lock of the root held in
// ListConfigTree. There are no time-stamp accessors: the one time-stamp key
// is read and written as its stored text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TvxConfig;

namespace utListConfig {

class TConfigNode {
public:
    explicit TConfigNode(TvxConfig* config) : config_(config) {}
    TConfigNode(const TConfigNode&) = delete;
    TConfigNode& operator=(const TConfigNode&) = delete;

    // The configuration service the node was built with (not owned).
    TvxConfig* ConfigService() const { return config_; }

private:
    TvxConfig* config_;
};

class TConfigType {
public:
    TConfigType(TvxConfig* config, std::string key) : config_(config), key_(std::move(key)) {}
    TConfigType(const TConfigType&) = delete;
    TConfigType& operator=(const TConfigType&) = delete;

    TvxConfig* ConfigService() const { return config_; }
    const std::string& Key() const { return key_; }

    // Reads take the read side of the lock of the root in ListConfigTree,
    // writes the write side; failures reach the caller after the lock side
    // was given back. A null answer raises the conversion error.
    bool GetAsBoolean() const;
    void SetAsBoolean(bool value) const;
    std::int32_t GetAsInt32() const;
    void SetAsInt32(std::int32_t value) const;
    std::string GetAsString() const;
    void SetAsString(const std::string& value) const;
    // The same pair under the names some callers use.
    std::int32_t GetAsInteger() const { return GetAsInt32(); }
    void SetAsInteger(std::int32_t value) const { SetAsInt32(value); }

private:
    TvxConfig* config_;
    std::string key_;
};

class TBooleanConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TInt32ConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TStringConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TPasswordConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TTimeStampConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TCalculatedBooleanConfigNode : public TBooleanConfigNode { public: using TBooleanConfigNode::TBooleanConfigNode; };
class TCalculatedInt32ConfigNode : public TInt32ConfigNode { public: using TInt32ConfigNode::TInt32ConfigNode; };

enum class TConfigKeyClass { Boolean, Int32, String, Password, TimeStamp, CalculatedBoolean, CalculatedInt32 };

constexpr TConfigKeyClass KeyClassOf(const TBooleanConfigNode&) { return TConfigKeyClass::Boolean; }
constexpr TConfigKeyClass KeyClassOf(const TInt32ConfigNode&) { return TConfigKeyClass::Int32; }
constexpr TConfigKeyClass KeyClassOf(const TStringConfigNode&) { return TConfigKeyClass::String; }
constexpr TConfigKeyClass KeyClassOf(const TPasswordConfigNode&) { return TConfigKeyClass::Password; }
constexpr TConfigKeyClass KeyClassOf(const TTimeStampConfigNode&) { return TConfigKeyClass::TimeStamp; }
constexpr TConfigKeyClass KeyClassOf(const TCalculatedBooleanConfigNode&) { return TConfigKeyClass::CalculatedBoolean; }
constexpr TConfigKeyClass KeyClassOf(const TCalculatedInt32ConfigNode&) { return TConfigKeyClass::CalculatedInt32; }

// A walk over the tree in schema order.
struct TConfigTreeVisitor {
    std::function<void(const std::string& path, const TConfigNode& node, int children)> OnNode;
    std::function<void(const TConfigType& key, TConfigKeyClass keyClass)> OnKey;

    void Node(const std::string& path, const TConfigNode& node, int children) const
    {
        if (OnNode) OnNode(path, node, children);
    }
    void Key(const TConfigType& key, TConfigKeyClass keyClass) const
    {
        if (OnKey) OnKey(key, keyClass);
    }
};

}  // namespace utListConfig

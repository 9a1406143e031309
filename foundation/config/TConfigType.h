// The building blocks of the typed configuration trees: TConfigNode (every
// node knows the configuration service it was built with), TConfigKeyAccess
// (one key object: its dotted key and the accessors that read and write the
// value through the service under its tree's lock) and TConfigType, a key of
// the program's tree under the lock of ConfigTree. The key classes only
// state a key's type; the tree keeps no values.
#pragma once

#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>

#include "base/VxCalendar.h"

class TvxConfig;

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

// One key object of a configuration tree: its dotted key and the accessors
// every tree's keys share. Reads take the read side of the tree's lock,
// writes the write side; a failure of the service or of the conversion
// reaches the caller after the lock side was given back. A null answer
// raises the conversion error.
class TConfigKeyAccess {
public:
    // The lock of the tree a key belongs to (raises when the tree is gone).
    using TTreeLock = std::shared_mutex& (*)();

    TConfigKeyAccess(const TConfigKeyAccess&) = delete;
    TConfigKeyAccess& operator=(const TConfigKeyAccess&) = delete;

    TvxConfig* ConfigService() const { return config_; }
    // The dotted key, e.g. "List.Renewal.NotifyFrequency".
    const std::string& Key() const { return key_; }

    bool GetAsBoolean() const;
    void SetAsBoolean(bool value) const;
    std::int32_t GetAsInt32() const;
    void SetAsInt32(std::int32_t value) const;
    std::string GetAsString() const;
    void SetAsString(const std::string& value) const;

protected:
    TConfigKeyAccess(TvxConfig* config, std::string key, TTreeLock lock)
        : config_(config), key_(std::move(key)), lock_(lock)
    {
    }

private:
    TvxConfig& Service() const;

    TvxConfig* config_;
    std::string key_;
    TTreeLock lock_;
};

// A key of the program's tree (the lock of the root in ConfigTree).
class TConfigType : public TConfigKeyAccess {
public:
    TConfigType(TvxConfig* config, std::string key);

    // Stored as "yyyy-mm-ddThh:nn:ss.zzz"; a stored text that is not a time
    // stamp reads as 0.
    TDateTime GetAsTimeStamp() const;
    void SetAsTimeStamp(TDateTime value) const;
};

class TBooleanConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TInt32ConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TStringConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TPasswordConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TTimeStampConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TCalculatedBooleanConfigNode : public TBooleanConfigNode { public: using TBooleanConfigNode::TBooleanConfigNode; };
class TCalculatedInt32ConfigNode : public TInt32ConfigNode { public: using TInt32ConfigNode::TInt32ConfigNode; };

// Which key class a key object is, for walking the tree.
enum class TConfigKeyClass { Boolean, Int32, String, Password, TimeStamp, CalculatedBoolean, CalculatedInt32 };

constexpr TConfigKeyClass KeyClassOf(const TBooleanConfigNode&) { return TConfigKeyClass::Boolean; }
constexpr TConfigKeyClass KeyClassOf(const TInt32ConfigNode&) { return TConfigKeyClass::Int32; }
constexpr TConfigKeyClass KeyClassOf(const TStringConfigNode&) { return TConfigKeyClass::String; }
constexpr TConfigKeyClass KeyClassOf(const TPasswordConfigNode&) { return TConfigKeyClass::Password; }
constexpr TConfigKeyClass KeyClassOf(const TTimeStampConfigNode&) { return TConfigKeyClass::TimeStamp; }
constexpr TConfigKeyClass KeyClassOf(const TCalculatedBooleanConfigNode&) { return TConfigKeyClass::CalculatedBoolean; }
constexpr TConfigKeyClass KeyClassOf(const TCalculatedInt32ConfigNode&) { return TConfigKeyClass::CalculatedInt32; }

// A walk over a tree in schema order: every node below the root (with its
// dotted path and number of children), every key object.
template <class KeyType>
struct TConfigTreeVisitorOf {
    std::function<void(const std::string& path, const TConfigNode& node, int children)> OnNode;
    std::function<void(const KeyType& key, TConfigKeyClass keyClass)> OnKey;

    void Node(const std::string& path, const TConfigNode& node, int children) const
    {
        if (OnNode) OnNode(path, node, children);
    }
    void Key(const KeyType& key, TConfigKeyClass keyClass) const
    {
        if (OnKey) OnKey(key, keyClass);
    }
};

using TConfigTreeVisitor = TConfigTreeVisitorOf<TConfigType>;

// The key types of the second configuration tree: keys of the same design
// as the program's tree but taking the tree lock of the root held in
// ListConfigTree. There are no time-stamp accessors: the one time-stamp key
// is read and written as its stored text.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/config/TConfigType.h"

namespace utListConfig {

using ::TConfigKeyClass;
using ::TConfigNode;

class TConfigType : public TConfigKeyAccess {
public:
    TConfigType(TvxConfig* config, std::string key);

    // The Int32 pair under the names some callers use.
    std::int32_t GetAsInteger() const { return GetAsInt32(); }
    void SetAsInteger(std::int32_t value) const { SetAsInt32(value); }
};

class TBooleanConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TInt32ConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TStringConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TPasswordConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TTimeStampConfigNode : public TConfigType { public: using TConfigType::TConfigType; };
class TCalculatedBooleanConfigNode : public TBooleanConfigNode { public: using TBooleanConfigNode::TBooleanConfigNode; };
class TCalculatedInt32ConfigNode : public TInt32ConfigNode { public: using TInt32ConfigNode::TInt32ConfigNode; };

constexpr TConfigKeyClass KeyClassOf(const TBooleanConfigNode&) { return TConfigKeyClass::Boolean; }
constexpr TConfigKeyClass KeyClassOf(const TInt32ConfigNode&) { return TConfigKeyClass::Int32; }
constexpr TConfigKeyClass KeyClassOf(const TStringConfigNode&) { return TConfigKeyClass::String; }
constexpr TConfigKeyClass KeyClassOf(const TPasswordConfigNode&) { return TConfigKeyClass::Password; }
constexpr TConfigKeyClass KeyClassOf(const TTimeStampConfigNode&) { return TConfigKeyClass::TimeStamp; }
constexpr TConfigKeyClass KeyClassOf(const TCalculatedBooleanConfigNode&) { return TConfigKeyClass::CalculatedBoolean; }
constexpr TConfigKeyClass KeyClassOf(const TCalculatedInt32ConfigNode&) { return TConfigKeyClass::CalculatedInt32; }

using TConfigTreeVisitor = TConfigTreeVisitorOf<TConfigType>;

}  // namespace utListConfig

// Small Marketing Mail mailings for the eDoc tests: the Postage Info lines
// ("ZY") and address labels as the close of issue archives them, made field
// by field.
#pragma once

#include "PeriodicalFixture.h"

namespace fixture {

struct TMarketingLine {
    int Group = 1, Container = 1, Bundle = 1, Pieces = 10;
    std::string Level = "5D", Rate = "5D";
    char Kind = '0';           // container kind: '0' sack, '4' flat tray, '5' pallet
    std::string Barcode;       // 24 characters or empty
    TFields Extra;
};

TMarketingLine Group(int group, int container, int bundle);

struct TMarketingMailing {
    std::string MailingDate = "07/15/2026";
    TFields Flags;
    std::vector<int> Weights = {1};
    std::vector<TMarketingLine> Sort = {TMarketingLine{}};
    // The group key the "LASTZ" record carries.
    std::string LastKey = "999999";
};

TEDocLines MarketingPostageLines(const TMarketingMailing& mailing);
// `count` labels with an Intelligent Mail barcode in bundles of `perBundle`.
TEDocLines MarketingLabels(int count, int perBundle);

}  // namespace fixture

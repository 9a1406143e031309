// One label of a postallabel element: the address with the presort data the
// program attaches to each mail piece, and a break mark. On a printing
// output it composes its own printed lines; on a label-file output it builds
// one record for outside label software (CSV, LB2, LB2X, JS2).
#pragma once

#include "printengine/core/Label.h"

#include <initializer_list>
#include <string>

// base padded with blanks or cut to (width - tail length) characters, then
// the tail. A tail longer than the width comes back alone.
std::string fitText(const std::string& base, const std::string& tail, size_t width);

// A CSV row of quoted fields, quotes inside a field doubled.
std::string csvRow(std::initializer_list<std::string> fields);

class PostalLabel : public AddressLabel {
public:
    PostalLabel() = default;

    void setAutomation(bool on) { automation_ = on; }
    // An empty break text marks the break with "#".
    void setBreak(const std::string& text, bool wide, bool replaceWithBundle);
    void setListId(const std::string& text) { listId_ = text; }
    void setListSection(const std::string& text) { listSection_ = text; }
    void setTrackingParts(const std::string& barcodeId, const std::string& serviceType, const std::string& mailerId,
                          const std::string& serial);
    void setInCounty(bool on) { incounty_ = on ? "T" : "F"; }
    void setRecordNumber(int n) { recordNumber_ = n; }
    // The CSV BREAK column then carries the bundle number.
    void setReplaceBreakWithBundle(bool on) { replaceBreakWithBundle_ = on; }

    void setPlanet(const std::string& t) { planet_ = t; }
    void setPostnet(const std::string& t) { postnet_ = t; }
    void setOel(const std::string& t) { oel_ = t; }
    void setKey(const std::string& t) { key_ = t; }
    void setSubscriber(const std::string& t) { subscriber_ = t; }
    void setExpires(const std::string& t) { expires_ = t; }
    void setSequence(const std::string& t) { sequence_ = t; }
    void setTravel(const std::string& t) { travel_ = t; }
    void setPackage(const std::string& t) { package_ = t; }
    void setSack(const std::string& t) { sack_ = t; }
    void setExtra(const std::string& t) { extra_ = t; }
    void setCarrt(const std::string& t) { carrt_ = t; }
    void setName(const std::string& t) { name_ = t; }
    void setName2(const std::string& t) { name2_ = t; }
    void setAddress(const std::string& t) { address_ = t; }
    void setAddress2(const std::string& t) { address2_ = t; }
    void setCity(const std::string& t) { city_ = t; }
    void setState(const std::string& t) { state_ = t; }
    void setZip5(const std::string& t) { zip5_ = t; }
    void setPlus4(const std::string& t) { plus4_ = t; }
    void setDp(const std::string& t) { dp_ = t; }
    void setCountry(const std::string& t) { country_ = t; }
    void setCountyCode(const std::string& t) { countycode_ = t; }
    void setSection(const std::string& t) { section_ = t; }
    void setRequested(const std::string& t) { requested_ = t; }
    void setRotate(const std::string& t) { rotate_ = t; }

    std::string zipPlus4() const;
    // The 65 bar letters of the Intelligent Mail barcode, or empty.
    std::string intelligentMailBars() const;
    // Level 0 marks every break, 1 container and group breaks, 2 group breaks.
    std::string breakMarker(int level) const;
    std::string section() const { return section_; }
    bool hasBarcode() const override;

    // Appends the printed lines; topBarCode puts a POSTNET line at the top.
    void composeLines(bool topBarCode);

    // Records of the label files. LB2, LB2X and JS2 give the empty text for a
    // label without subscriber, name, address, city and ZIP.
    std::string csvRecord() const;
    std::string lb2Record(int recordNumber) const;
    std::string lb2xRecord(int recordNumber) const;
    std::string js2Record() const;

private:
    std::string cityLine() const;
    std::string keyLine() const;
    bool isEmptyRecord() const;
    // Lines 1 to 14 of LB2 and LB2X.
    std::string lb2Head(int recordNumber) const;

    bool automation_ = false;
    bool hasBreak_ = false;
    bool wideBreak_ = false;
    bool replaceBreakWithBundle_ = false;
    int recordNumber_ = 0;
    std::string breakText_, listId_, listSection_, trackingCode_, planet_, postnet_, oel_, key_, subscriber_, expires_,
        sequence_, travel_, package_, sack_, extra_, carrt_, name_, name2_, address_, address2_, city_, state_, zip5_,
        plus4_, dp_, country_, incounty_, countycode_, section_, requested_, rotate_;
};

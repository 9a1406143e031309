// The label elements of a labels job: text, address, sack, tray and postal
// labels with their children. Labels go to the engine, or, when the output
// is a label file, are written as records for outside label software.
#include "printengine/jobs/XMLParser.h"

#include "printengine/core/PrintEngine.h"

namespace {
// The children of a postallabel, numbered 1 to 33 in this order.
const char* const postalFieldNames[] = {
    "break",   "list",     "planet",   "oel",      "key",    "subscriber", "expires",    "sequence", "travel",
    "package", "sack",     "extra",    "carrt",    "name",   "name2",      "address",    "address2", "city",
    "state",   "zip5",     "plus4",    "dp",       "country", "postnet",   "imbcid",     "imstid",   "immid",
    "imsn",    "incounty", "countycode", "section", "requested", "rotate"};
// The count follows the table, but the ids themselves are written as plain numbers in
// setPostalText and endPostalField. A name put in the middle shifts the ids after it and sends
// texts to the wrong setters; a new name belongs at the end.
constexpr int postalFieldCount = static_cast<int>(sizeof postalFieldNames / sizeof postalFieldNames[0]);

// A linear search that returns the position counted from 1, so "break" gives 1, "planet" 3 and
// "rotate" 33. Ids start at 1 so that 0 can stand for a name the table lacks.
int postalFieldId(const std::string& name)
{
    for (int id = 1; id <= postalFieldCount; ++id)
        if (name == postalFieldNames[id - 1])
            return id;
    return 0;
}

// Setters of the plain text fields 3 to 24 and 30 to 33, by id.
void setPostalText(PostalLabel& label, int id, const std::string& text)
{
    using Setter = void (PostalLabel::*)(const std::string&);
    // Indexed by id - 3: "planet" (3) takes entry 0 and "postnet" (24) entry 21. The 22 setters
    // must stay in the order of postalFieldNames, since nothing but position ties the two tables
    // together.
    static const Setter setters[] = {
        &PostalLabel::setPlanet,   &PostalLabel::setOel,      &PostalLabel::setKey,      &PostalLabel::setSubscriber,
        &PostalLabel::setExpires,  &PostalLabel::setSequence, &PostalLabel::setTravel,   &PostalLabel::setPackage,
        &PostalLabel::setSack,     &PostalLabel::setExtra,    &PostalLabel::setCarrt,    &PostalLabel::setName,
        &PostalLabel::setName2,    &PostalLabel::setAddress,  &PostalLabel::setAddress2, &PostalLabel::setCity,
        &PostalLabel::setState,    &PostalLabel::setZip5,     &PostalLabel::setPlus4,    &PostalLabel::setDp,
        &PostalLabel::setCountry,  &PostalLabel::setPostnet};
    // An id outside these ranges sets nothing. Ids 1, 2 and 25 to 29 need more than one plain text
    // and are dealt with in endPostalField before this function is reached.
    if (id >= 3 && id <= 24)
        (label.*setters[id - 3])(text);
    else if (id == 30)
        label.setCountyCode(text);
    else if (id == 31)
        label.setSection(text);
    else if (id == 32)
        label.setRequested(text);
    else if (id == 33)
        label.setRotate(text);
}
}  // namespace

// Several element names mean different things in different labels. "planet" and "postnet" are
// added twice, once with inAddressLabel and once, through the name table, with inPostalLabel; that
// condition decides which handlers apply. Rules with a null end handler belong to elements whose
// start handler leaves depth unchanged.
void XMLParser::addPostalFieldRules(std::vector<ElementRule>& rules)
{
    using P = XMLParser;
    rules.push_back({"textlabel", 2, 2, nullptr, &P::startTextLabel, &P::endTextLabel});
    rules.push_back({"addresslabel", 2, 2, nullptr, &P::startAddressLabel, &P::endAddressLabel});
    rules.push_back({"sacklabel", 2, 2, nullptr, &P::startSackLabel, &P::endSackLabel});
    rules.push_back({"traylabel", 2, 2, nullptr, &P::startTrayLabel, &P::endTrayLabel});
    rules.push_back({"postallabel", 2, 2, nullptr, &P::startPostalLabel, &P::endPostalLabel});
    rules.push_back({"line", 3, 2, nullptr, &P::startLabelLine, &P::endLabelLine});
    rules.push_back({"planet", 3, 2, &P::inAddressLabel, &P::planetBarcode, nullptr});
    rules.push_back({"postnet", 3, 2, &P::inAddressLabel, &P::postnetBarcode, nullptr});
    // All the names share one pair of handlers. startPostalField finds out from openElementName
    // which field it is dealing with, so a name added to the table is accepted here without a
    // further rule.
    for (const char* name : postalFieldNames)
        rules.push_back({name, 3, 2, &P::inPostalLabel, &P::startPostalField, &P::endPostalField});
    // The program's job writer adds these to its postal labels.
    rules.push_back({"replace_break_with_bundle_number_in_csv_file", 3, 2, &P::inPostalLabel, &P::startReplaceBreak,
                     &P::endReplaceBreak});
    rules.push_back({"permit", 3, 2, &P::inPostalLabel, &P::ignoreElement, nullptr});
}

// Run both when a label starts and when it ends, because the label kinds share these fields: a
// text the next label doesn't give must come out empty, not as the value of the label before.
void XMLParser::clearLabelTexts()
{
    labelTexts = LabelTexts();
    listId.clear();
    listSection.clear();
}

// Label files are text files: every line end is written as CR LF.
void XMLParser::writeLabelText(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + 32);
    for (char c : text) {
        // The text must come with bare '\n' line ends: "A\nB" is written as A, CR, LF, B, while a
        // CR already in the text is copied as it is and the LF after it still gets its own.
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    *outputFile << bytes;
}

// Takes the row without its line end and adds it here. The file has to be open before
// writeLabelText runs, as that function writes to outputFile without testing it.
void XMLParser::writeCsvRow(const std::string& row)
{
    // A split output opens its files by list section; rows before the first
    // postal label go to the file of the empty section.
    if (splitBySection && !outputFile)
        openSectionFile("");
    writeLabelText(row + "\n");
}

// Whether a text, address, sack or tray label is written as a file row. The
// JS2, LB2 and LB2X layouts have none for them: they are left out.
bool XMLParser::recordsOtherLabels()
{
    // The trace appears only when a label file is being written in a layout other than CSV.
    // Callers ask this function only inside their label file branch, so a label bound for the
    // engine leaves no such message.
    if (labelFileOutput() && !csvOutput)
        trace("no record layout for this label in the output file; label skipped");
    return csvOutput;
}

// ---- text labels -------------------------------------------------------------

void XMLParser::startTextLabel(const XMLAttributes& attributes)
{
    trace("130");
    set_page_engine();
    ++depth;
    storeResult(engine().newTextLabel());
    // The label kinds are 1 address, 2 sack, 3 text, 4 tray and 5 postal. endLabelLine goes by
    // this number to decide where the text of a line element ends up.
    labelKind = 3;
    labelBreak = attributeFlag(attributes, "break");
    progress(6, 1);
}

// The lines of a text label are held by the engine, where endLabelLine put them, even when the
// output is a file. The CSV row is therefore read back from the engine's current label; without
// one no row is written.
void XMLParser::endTextLabel()
{
    trace("213");
    set_page_engine();
    if (labelFileOutput()) {
        if (recordsOtherLabels() && engine().currentTextLabel()) {
            Label& label = *engine().currentTextLabel();
            label.setBreak(labelBreak);
            std::string row;
            for (unsigned i = 0; i < label.lineCount(); ++i)
                row += (i ? "," : "") + csvRow({label.getLine(i)});
            // The break mark is the last field and is present even when empty. Lines A and B with
            // a break give the fields A, B and #; a label without lines gives the break field
            // alone, with no comma before it.
            writeCsvRow(row + (row.empty() ? "" : ",") + csvRow({label.isBreak() ? "#" : ""}));
        }
    } else {
        storeResult(engine().addTextLabel(labelBreak));
    }
    --depth;
    progress(6, 2);
}

// ---- address labels ----------------------------------------------------------

void XMLParser::startAddressLabel(const XMLAttributes& attributes)
{
    trace("116");
    ++depth;
    addressLineCount = 0;
    textBuffer.clear();
    clearLabelTexts();
    labelKind = 1;
    LabelTexts& t = labelTexts;
    for (const auto& [key, value] : attributes) {
        // Picks the field an attribute fills. An attribute of another name yields null and is
        // passed over, which lets "break" and the bundle flag go through this loop and be read
        // separately below.
        std::string* text = key == "planet" ? &t.planet : key == "endorsement" ? &t.endorsement : key == "key" ? &t.key
                          : key == "name" ? &t.name : key == "company" ? &t.company : key == "address1" ? &t.address1
                          : key == "address2" ? &t.address2 : key == "address3" ? &t.address3
                          : key == "postnet" ? &t.postnet : key == "imbcid" ? &t.imbcid : key == "imstid" ? &t.imstid
                          : key == "immid" ? &t.immid : key == "imsn" ? &t.imsn : nullptr;
        if (text)
            *text = value;
    }
    labelBreak = attributeFlag(attributes, "break");
    replaceBreakWithBundle = attributeFlag(attributes, "replace_break_with_bundle_number_in_csv_file");
    progress(6, 1);
}

// The collected texts go one of three ways: to a CSV row when a label file is written, nowhere
// when ipjOutput is set, otherwise to the engine. Clearing the texts and lowering depth happen in
// all three cases.
void XMLParser::endAddressLabel()
{
    trace("214");
    set_page_engine();
    const LabelTexts& t = labelTexts;
    if (labelFileOutput()) {
        // The ninth field carries the POSTNET digits, as the engine call does.
        if (recordsOtherLabels())
            writeCsvRow(csvRow({t.planet, t.endorsement, t.key, t.name, t.company, t.address1, t.address2,
                                t.address3, t.postnet}));
    } else if (!ipjOutput) {
        // The position in the array tells the engine what each text is, so empty texts keep their
        // place. The tenth entry joins the four tracking parts in the order imbcid, imstid, immid,
        // imsn, with nothing between them.
        const std::string lines[10] = {t.planet,   t.endorsement, t.key,     t.name,    t.company,
                                       t.address1, t.address2,    t.address3, t.postnet,
                                       t.imbcid + t.imstid + t.immid + t.imsn};
        storeResult(engine().addAddressLabel(lines, labelBreak));
    }
    clearLabelTexts();
    addressLineCount = 0;
    --depth;
    progress(6, 2);
}

// ---- sack and tray labels ----------------------------------------------------

void XMLParser::startContainerLabel(const XMLAttributes& attributes, int kind, const char* secondName)
{
    ++depth;
    addressLineCount = 0;
    clearLabelTexts();
    labelKind = kind;
    labelBreak = false;
    replaceBreakWithBundle = false;
    LabelTexts& t = labelTexts;
    for (const auto& [key, value] : attributes) {
        // Sack and tray labels borrow the address fields: i2of5 is kept in endorsement, the sack
        // or tray text in key, destination in name, sort in company, origin in address1, zip in
        // address2 and, for trays only, zebrastripe in address3. The end handlers read them back
        // by the same pairing.
        std::string* text = key == "i2of5" ? &t.endorsement : key == secondName ? &t.key : key == "destination" ? &t.name
                          : key == "sort" ? &t.company : key == "origin" ? &t.address1 : key == "zip" ? &t.address2
                          : kind == 4 && key == "zebrastripe" ? &t.address3 : nullptr;
        if (text)
            *text = value;
    }
    labelBreak = attributeFlag(attributes, "break");
    progress(6, 1);
}

void XMLParser::startSackLabel(const XMLAttributes& attributes)
{
    trace("117");
    startContainerLabel(attributes, 2, "sack");
}

void XMLParser::startTrayLabel(const XMLAttributes& attributes)
{
    trace("118");
    startContainerLabel(attributes, 4, "tray");
}

void XMLParser::endSackLabel()
{
    trace("215");
    set_page_engine();
    const LabelTexts& t = labelTexts;
    if (labelFileOutput()) {
        // Seven fields, the last being "#" for a break or empty.
        if (recordsOtherLabels())
            writeCsvRow(csvRow({t.endorsement, t.key, t.name, t.company, t.address1, t.address2, labelBreak ? "#" : ""}));
    } else {
        const std::string lines[6] = {t.endorsement, t.key, t.name, t.company, t.address1, t.address2};
        storeResult(engine().addSackLabel(lines, labelBreak));
    }
    clearLabelTexts();
    --depth;
    progress(6, 2);
}

// Works like endSackLabel with two differences: the CSV row starts with an empty field and carries
// the zebrastripe text as given, whereas the engine gets that text as a truth value from
// parseBool.
void XMLParser::endTrayLabel()
{
    trace("216");
    set_page_engine();
    const LabelTexts& t = labelTexts;
    if (labelFileOutput()) {
        if (recordsOtherLabels())
            writeCsvRow(csvRow({"", t.endorsement, t.key, t.name, t.company, t.address1, t.address2, t.address3,
                                labelBreak ? "#" : ""}));
    } else {
        const std::string lines[6] = {t.endorsement, t.key, t.name, t.company, t.address1, t.address2};
        storeResult(engine().addTrayLabel(lines, parseBool(t.address3), labelBreak));
    }
    clearLabelTexts();
    --depth;
    progress(6, 2);
}

// ---- postal labels -----------------------------------------------------------

void XMLParser::startPostalLabel(const XMLAttributes& attributes)
{
    trace("119");
    ++depth;
    addressLineCount = 0;
    textBuffer.clear();
    clearLabelTexts();
    labelKind = 5;
    // Must exist before the child elements end, since endPostalField and endReplaceBreak use the
    // label without testing the pointer. Each postal label gets an object of its own, so no field
    // carries over.
    postalLabel = std::make_shared<PostalLabel>();
    labelBreak = replaceBreakWithBundle = wideBreak = false;
    postalLabel->setAutomation(attributeFlag(attributes, "automation"));
    progress(6, 1);
}

// For the engine, composeLines has to run before the label is handed over, and it needs to know
// whether the bar code goes on top. The reset afterwards gives up only the parser's share of the
// label.
void XMLParser::endPostalLabel()
{
    trace("217");
    set_page_engine();
    if (labelFileOutput())
        writePostalRecord();
    else if (!ipjOutput && postalLabel) {
        postalLabel->composeLines(engine().isTopBarCode());
        storeResult(engine().addAddressLabel(postalLabel));
    }
    postalLabel.reset();
    clearLabelTexts();
    addressLineCount = 0;
    --depth;
    progress(6, 2);
}

void XMLParser::writePostalRecord()
{
    PostalLabel& label = *postalLabel;
    // Raised before the record is composed, so the number set in the label and the one passed to
    // the LB2 and LB2X layouts are the same. Only the CSV record gets its line end here; the
    // others are written as the label returns them.
    ++recordCount;
    label.setRecordNumber(recordCount);
    const std::string record = csvOutput   ? label.csvRecord() + "\n"
                             : js2Output   ? label.js2Record()
                             : lb2Output   ? label.lb2Record(recordCount)
                                           : label.lb2xRecord(recordCount);
    const std::string key = label.section();
    // An empty section stays in the file that is open, and a file is opened for it only when there
    // is none. Sections A, empty, A, B open a file at the first A and another at B.
    if (splitBySection && (!outputFile || (!key.empty() && key != currentListSection)))
        openSectionFile(key);
    writeLabelText(record);
}

// Goes on in the file of a list section; a file new to this parse starts
// with its header.
void XMLParser::openSectionFile(const std::string& section)
{
    currentListSection = section;
    std::string name;
    try {
        // The section becomes a suffix of the file name, so section A asks for the name with "-A".
        name = sectionFiles->Name("-" + section);
    } catch (const std::exception& e) {
        failLabelFile("cannot write the label file of a list section", e);
    }
    openLabelFile(name, true);
}

// ---- children of labels --------------------------------------------------------

void XMLParser::startLabelLine(const XMLAttributes&)
{
    trace("120");
    startText(labelKind == 1 ? 3 : 1);
}

void XMLParser::endLabelLine()
{
    trace("218");
    set_page_engine();
    // Lowered before the early returns below, so that depth is right again whichever way the line
    // is handled. takeText likewise runs for a line that is then dropped, which keeps its text out
    // of the next one.
    --depth;
    const std::string text = takeText();
    if (labelKind != 1) {
        storeResult(engine().addTextLine(text));
        return;
    }
    // Lines fill these fields by position: the first is the endorsement, the second the key, the
    // third the name. Counting starts at 0 for each label whatever its attributes held, so a first
    // line replaces an endorsement given as an attribute.
    std::string* const addressTexts[] = {&labelTexts.endorsement, &labelTexts.key,      &labelTexts.name,
                                         &labelTexts.company,     &labelTexts.address1, &labelTexts.address2,
                                         &labelTexts.address3};
    if (addressLineCount >= 7) {
        trace("Too many line tags in addresslabel (7 max.)");
        return;
    }
    *addressTexts[addressLineCount++] = text;
}

// The bar code comes from an attribute, so no text is collected and no end handler is needed. It
// replaces a planet value given on the addresslabel element itself.
void XMLParser::planetBarcode(const XMLAttributes& attributes)
{
    trace("121");
    labelTexts.planet = attributeText(attributes, "barcode");
}

void XMLParser::postnetBarcode(const XMLAttributes& attributes)
{
    trace("122");
    labelTexts.postnet = attributeText(attributes, "barcode");
}

void XMLParser::startPostalField(const XMLAttributes& attributes)
{
    const std::string name = openElementName;
    trace("123 " + name);
    // The leading :: picks the lookup function of this file; without it the name would mean the
    // member being assigned. The id is kept for endPostalField, which has no other way to know the
    // field.
    postalFieldId = ::postalFieldId(name);
    startText(1);
    if (postalFieldId == 1 && attributeText(attributes, "wide") == "right")
        wideBreak = true;
    // A list carries its values in attributes, which are at hand only now. They wait in listId and
    // listSection until the end tag passes them to the label.
    if (postalFieldId == 2) {
        listId = attributeText(attributes, "ID");
        listSection = attributeText(attributes, "section");
    }
}

void XMLParser::endPostalField()
{
    trace("219");
    --depth;
    const std::string text = takeText();
    PostalLabel& label = *postalLabel;
    LabelTexts& t = labelTexts;
    // Depends on the id noted at the start tag, so no other field may start in between. For a list
    // (2) the collected text is taken but not used, as its values came from attributes.
    switch (postalFieldId) {
    case 1:
        label.setBreak(text, wideBreak, replaceBreakWithBundle);
        break;
    case 2:
        label.setListId(listId);
        label.setListSection(listSection);
        break;
    case 25: case 26: case 27: case 28: {
        std::string* parts[] = {&t.imbcid, &t.imstid, &t.immid, &t.imsn};
        *parts[postalFieldId - 25] = text;
        // The parts arrive in separate elements, in whatever order the job has them. Each is
        // stored at id - 25, so immid (27) is part 2, and all four are passed on again; after the
        // last one the label has the full set.
        label.setTrackingParts(t.imbcid, t.imstid, t.immid, t.imsn);
        break;
    }
    // Only a capital T as the first character counts: "T" and "True" set the flag, "true", "1" and
    // an empty text clear it.
    case 29:
        label.setInCounty(!text.empty() && text[0] == 'T');
        break;
    default:
        setPostalText(label, postalFieldId, text);
    }
}

void XMLParser::startReplaceBreak(const XMLAttributes&)
{
    trace("124");
    startText(1);
}

void XMLParser::endReplaceBreak()
{
    --depth;
    postalLabel->setReplaceBreakWithBundle(parseBool(takeText()));
}

// Lets an element be accepted without effect, as "permit" is in a postal label. Depth stays as it
// is, which fits a rule that has no end handler.
void XMLParser::ignoreElement(const XMLAttributes&) {}

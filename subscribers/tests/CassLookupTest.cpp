// The web CASS lookup against the HTTPS stand-in server started by the
// test, through the program's own transfer (the HTTP thread and the
// lookup's progress dialog): a usable reply fills the address, lookup after
// lookup, other replies change nothing, and an unverified server or a plain
// http:// address gets no request at all.
#include "SubscriberTestSupport.h"

#include "online/http/VxCassFetch.h"
#include "platform/net/HttpsGet.h"
#include "subscribers/address/TPfrSubscriber.h"
#include "subscribers/address/VxCassLookup.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "platform/ui/FormAccess.h"
#include "testsupport/HttpsStandIn.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using subscribertest::ListFixture;

namespace {

// The stand-in answering every CASS lookup with `body`.
class StandIn : public THttpsStandIn {
public:
    void Reply(const std::string& body) const { Serve("cass.py", body); }
};

std::string Reply(const std::string& status, const std::string& retcc)
{
    return "Content follows\n<?xml version=\"1.0\"?>\n<address><retcc>" + retcc +
           "</retcc><dadl1>742 EVERGREEN TER</dadl1><abrstreet>742 EVERGREEN</abrstreet><dadl3></dadl3>"
           "<dctys>NORTH SPRINGFIELD HEIGHTS</dctys><abcty>N SPRINGFIELD</abcty><dstas>OR</dstas>"
           "<zip>97301-4455</zip><dp>42</dp><dpc>3</dpc><carr_rt>C007</carr_rt><ws>0815</ws>"
           "<elot_num>0099</elot_num><elot_code>D</elot_code><county>47</county><status>" + status +
           "</status><status_date>2026-07-04T10:00:00</status_date></address>trailing";
}

class CassLookupTest : public ListFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        ListFixture::SetUp();
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, ADDR1, CITY, STATE, ZIP, COUNTRY) values "
              "(3, 'Flanders', '742 Evergreen Terrace', 'Springfield', 'OR', '97301', 'USA')"});
        record = std::make_unique<TPdmEditAddress>(&list);
        screen = std::make_unique<TPdgEditAddress>();
        SetCassFetcher(FetchCassWithHttpThread);
        screen->PrepareEdit(3);
        screen->FormShow();
    }
    void TearDown() override
    {
        // The threads of finished lookups are freed by the event loop.
        QApplication::processEvents();
        screen.reset();
        record.reset();
        SetCassFetcher({});
    }

    // Clicks "CASS:" and waits for the lookup's end.
    void Lookup(const std::string& root, const std::string& caFile)
    {
        SetConfigString("Machine.Services.CassURL", root);
        SetConfigString("Machine.Services.TrustedCAFile", caFile);
        TPfrSubscriber* frame = screen->DeliveryFrame();
        frame->findChild<QPushButton*>("btnCASS")->click();
        for (int i = 0; i < 2000 && frame->LookupRunning(); ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_FALSE(frame->LookupRunning());
    }
    std::string Field(const char* name) { return record->dataset().FieldByName(name).AsString(); }
    std::string Stored(const char* column)
    {
        return Column(std::string("select ") + column + " from TBL_ADDRESS where ADDRESS_ID = 3").at(0);
    }
};

TEST_F(CassLookupTest, MatchedReplyFillsTheAddress)
{
    StandIn server;
    server.Reply(Reply("2000", "31"));
    Lookup(server.Root(), server.ca);
    EXPECT_EQ(Field("ADDR1"), "742 EVERGREEN TER");
    EXPECT_EQ(Field("CITY"), "NORTH SPRINGFIELD HE");  // 25 characters, cut to the column's 20
    EXPECT_EQ(Field("ZIP"), "97301-4455");
    EXPECT_EQ(Field("COUNTRY"), "");
    EXPECT_EQ(Field("CARRT"), "C007");
    EXPECT_EQ(Field("CARRT_SEQ"), "815");
    EXPECT_EQ(Field("LOT_NO"), "0099");
    EXPECT_EQ(Field("DP_CODE"), "42");
    EXPECT_EQ(Field("CASS_STATUS"), "2000");
    EXPECT_EQ(Field("COUNTY_CODE"), "47");
    EXPECT_EQ(Field("INCOUNTY_FLAG"), "F");  // the list has no entry ZIP
    EXPECT_NE(server.Requests().find("GET /cass.py?line1=742+Evergreen+Terrace"), std::string::npos)
        << server.Requests();
}

TEST_F(CassLookupTest, FiveLookupsInARowEachSaved)
{
    StandIn server;
    server.Reply(Reply("2000", "31"));
    QLineEdit* addr1 = screen->DeliveryFrame()->findChild<QLineEdit*>("teAddr1");
    for (int lookup = 1; lookup <= 5; ++lookup) {
        // The user types another address (its CASS data goes), looks it up and saves.
        vxui::FocusControl(addr1);
        addr1->selectAll();
        vxui::TypeText(addr1, QString("%1 Elm St").arg(lookup));
        EXPECT_NE(Field("CASS_STATUS"), "2000") << lookup;
        Lookup(server.Root(), server.ca);
        screen->actApplyExecute();
        EXPECT_EQ(Stored("ADDR1"), "742 EVERGREEN TER") << lookup;
        EXPECT_EQ(Stored("CASS_STATUS"), "2000") << lookup;
        EXPECT_EQ(Stored("CARRT"), "C007") << lookup;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CassLookupTest, UnusableRepliesChangeNothing)
{
    StandIn server;
    for (const std::string& body : {Reply("1850", "31"), Reply("2000", "32"), std::string("<html>no xml</html>")}) {
        server.Reply(body);
        Lookup(server.Root(), server.ca);
        EXPECT_EQ(Field("ADDR1"), "742 Evergreen Terrace");
        EXPECT_EQ(Field("CASS_STATUS"), "");
        EXPECT_EQ(Field("COUNTRY"), "USA");
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CassLookupTest, UnverifiedServerAndPlainHttpGetNoRequest)
{
    StandIn server, other;
    server.Reply(Reply("2000", "31"));
    Lookup(server.Root(), other.ca);  // a CA that did not sign the server's certificate
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().front().type, vxui::MsgDlgType::mtError);
    Lookup("http://127.0.0.1:" + std::to_string(server.port), server.ca);
    EXPECT_EQ(Field("ADDR1"), "742 Evergreen Terrace");
    EXPECT_EQ(server.Requests(), "");
    EXPECT_EQ(vxnet::HttpsGet({"http://127.0.0.1:1/x", "", {}, 5}).Status, vxnet::kRefused);
}

TEST(CassReply, XmlPartAndFittedTexts)
{
    TCassReply reply = ParseCassReply(Reply("1900", "31"));
    EXPECT_TRUE(reply.Usable());
    EXPECT_EQ(reply.status_date, "2026-07-04");
    EXPECT_FALSE(ParseCassReply(Reply("1899", "31")).Usable());
    EXPECT_FALSE(ParseCassReply("</address><?xml version=\"1.0\"?><address>").HasXml);
    // Entities are not expanded from outside input.
    const TCassReply entity = ParseCassReply(
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><address><retcc>&x;</retcc></address>");
    EXPECT_NE(entity.retcc, "31");
    EXPECT_EQ(entity.retcc.find('\n'), std::string::npos);
    reply.dctys = std::string(25, 'C');
    reply.abcty.clear();
    EXPECT_EQ(CassAddressOf(reply).City, std::string(20, 'C'));  // cut to the column's width
    // The reply is UTF-8: its letters come in as the list's Windows-1252.
    const TCassReply letters = ParseCassReply("<?xml version=\"1.0\" encoding=\"UTF-8\"?><address><dctys>CA\xC3\x91ON "
                                              "CITY</dctys><abcty>CAN\xCC\x83ON \xC5\x81" "AKE</abcty></address>");
    EXPECT_EQ(letters.dctys, "CA\xD1ON CITY");
    EXPECT_EQ(letters.abcty, "CA\xD1ON LAKE");
    EXPECT_EQ(CassLookupUrl("https://cass.example/", "1 A&B St", "", "X", "OR", "97301"),
              "https://cass.example/cass.py?line1=1+A%26B+St&line2=&last=X+OR+97301&adb=True");
}

}  // namespace

// Prepare, bind, execute and fetch of one DSQL statement, and blob I/O.
#include "platform/fb/TVxFBQuery.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngineCall.h"
#include "platform/fb/VxFBSqlParams.h"

#include <ibase.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

// Takes one DSQL statement from its text to decoded rows. SetSQL splits the text into parameters
// and markers, Prepare has the engine describe both sides, and ExecQuery binds the values and runs
// it. Fetched bytes land in the out area, from which ReadRow fills the current row and
// EncodeFetchedRow packs a copy when rows are being kept. Kept rows are decoded through the same
// column descriptions, so they go when the statement is unprepared. Blob columns hold just an id
// until somebody reads the value.
constexpr unsigned short kBlobSegment = 32768;

// XSQLDA already contains one column slot, so room is made for at least one even when the count is
// 0. The memory comes from calloc and has to be released with std::free.
XSQLDA* NewSqlda(int count)
{
    const int n = count > 0 ? count : 1;
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!da) throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

XSQLDA* Area(void* p) { return static_cast<XSQLDA*>(p); }

// The lowest bit of sqltype only says that the value may be null: 497 and 496 are both SQL_LONG.
int BaseType(const XSQLVAR& v) { return v.sqltype & ~1; }

std::string RightTrimmed(const char* data, std::size_t len)
{
    while (len > 0 && data[len - 1] == ' ') --len;
    return std::string(data, len);
}

// Sizes the buffer to exactly the value, because BindInput takes the buffer's size as the length
// it tells the engine.
template <typename T>
void Put(std::vector<char>& buf, T value)
{
    buf.resize(sizeof(T));
    std::memcpy(buf.data(), &value, sizeof(T));
}

}  // namespace

bool TVxFBColumn::IsBlob() const { return SqlType == SQL_BLOB; }

TVxFBQuery::TVxFBQuery(TVxFBDatabase& db, TVxFBTransaction& tr) : db_(&db), tr_(&tr)
{
    db_->Register(this);
    tr_->Register(this);
}

// A destructor must not throw, so an error while dropping the statement is swallowed. The
// transaction pointer may already be null, since TransactionGone clears it.
TVxFBQuery::~TVxFBQuery()
{
    try {
        Unprepare();
    } catch (...) {
    }
    if (tr_) tr_->Unregister(this);
    if (db_) db_->Unregister(this);
}

TVxFBDatabase& TVxFBQuery::NoDatabase()
{
    throw EVxException("Database not connected");
}

void TVxFBQuery::SetTransaction(TVxFBTransaction& tr)
{
    // The cursor belongs to the old transaction, so it is closed before the switch. The statement
    // itself stays prepared.
    Close();
    if (tr_) tr_->Unregister(this);
    tr_ = &tr;
    tr_->Register(this);
}

void TVxFBQuery::SetSQL(const std::string& sql)
{
    // The same text with the same ParamCheck keeps the prepared statement and the parameter
    // values; only the result is closed. This makes setting the text again in a loop cheap.
    if (sql == sql_ && !sql_.empty() && ParamCheck == parsedWithCheck_) {
        Close();
        return;
    }
    Unprepare();
    sql_ = sql;
    parsedWithCheck_ = ParamCheck;
    params_.clear();
    markerParam_.clear();
    // Without parsing there are no known parameters, so a text that still contains markers fails
    // the count check in Describe.
    if (!ParamCheck) {
        parsedSql_ = sql;
        return;
    }
    TVxFBParsedSql parsed = VxFBParseNamedParams(sql);
    parsedSql_ = std::move(parsed.Sql);
    // A name used twice shares one parameter: the names A, B, A give the parameters A, B and the
    // marker list 0, 1, 0. BindInput follows that list to find the value for each marker.
    for (const std::string& name : parsed.Names) {
        int index = -1;
        for (std::size_t i = 0; i < params_.size(); ++i) {
            if (params_[i].Name() == name) index = static_cast<int>(i);
        }
        if (index < 0) {
            params_.emplace_back(name);
            index = static_cast<int>(params_.size()) - 1;
        }
        markerParam_.push_back(index);
    }
}

TVxFBParam* TVxFBQuery::FindParam(const std::string& name)
{
    // Only the name asked for is raised to upper case; the stored name is compared as the parser
    // delivered it.
    const std::string upper = VxFBUpper(name);
    for (TVxFBParam& p : params_) {
        if (p.Name() == upper) return &p;
    }
    return nullptr;
}

TVxFBParam& TVxFBQuery::ParamByName(const std::string& name)
{
    TVxFBParam* p = FindParam(name);
    if (!p) throw EVxException("Parameter '" + name + "' not found");
    return *p;
}

void TVxFBQuery::EnsureTransaction()
{
    if (!tr_) throw EVxException("Statement has no transaction");
    // A transaction is started on demand, so callers may prepare, run or read blobs without
    // starting one themselves.
    if (!tr_->InTransaction()) tr_->StartTransaction();
}

void TVxFBQuery::Prepare()
{
    Database().CheckOwner();
    // A statement handle means the work is done already; Unprepare resets it to 0 when the text
    // changes.
    if (stmt_) return;
    if (sql_.empty()) throw EVxException("Statement text is empty");
    EnsureTransaction();
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_dsql_allocate_statement(status, Database().Handle(), &stmt_));
    VxFBCheckStatus(status);
    // Room for 20 columns is a first guess that saves a second describe call for narrow results;
    // Describe enlarges it when needed.
    outArea_ = NewSqlda(20);
    VxFBEngineCall(isc_dsql_prepare(status, tr_->Handle(), &stmt_, 0, parsedSql_.c_str(),
                                    static_cast<unsigned short>(Database().SQLDialect), Area(outArea_)));
    // The engine reports an error as 1 followed by a nonzero code. The statement is dropped before
    // raising, or the next Prepare would take the leftover handle for a prepared statement. The
    // drop uses its own status array so the first error is the one raised.
    if (status[0] == 1 && status[1]) {
        ISC_STATUS_ARRAY ignored;
        VxFBEngineCall(isc_dsql_free_statement(ignored, &stmt_, DSQL_drop));
        stmt_ = 0;
        std::free(outArea_);
        outArea_ = nullptr;
        VxFBCheckStatus(status);
    }
    Describe();
}

bool TVxFBQuery::IsPlainSelect() const { return stmt_ != 0 && stmtType_ == isc_info_sql_stmt_select; }

void TVxFBQuery::Describe()
{
    ISC_STATUS_ARRAY status;
    const auto dialect = static_cast<unsigned short>(Database().SQLDialect);
    // sqld is how many columns the result has, sqln how many the area can hold. With 35 columns
    // and room for 20 the area is replaced by one of 35 and described again, as the first one is
    // incomplete.
    if (Area(outArea_)->sqld > Area(outArea_)->sqln) {
        const int n = Area(outArea_)->sqld;
        std::free(outArea_);
        outArea_ = NewSqlda(n);
        VxFBEngineCall(isc_dsql_describe(status, &stmt_, dialect, Area(outArea_)));
        VxFBCheckStatus(status);
    }
    inArea_ = NewSqlda(static_cast<int>(markerParam_.size()));
    VxFBEngineCall(isc_dsql_describe_bind(status, &stmt_, dialect, Area(inArea_)));
    VxFBCheckStatus(status);
    // A mismatch is refused here, since BindInput uses the engine's count to index the marker
    // list.
    if (Area(inArea_)->sqld != static_cast<int>(markerParam_.size())) {
        throw EVxException("The statement has " + std::to_string(Area(inArea_)->sqld) + " parameters where " +
                           std::to_string(markerParam_.size()) + " were named");
    }
    // BindInput overwrites types, lengths and scales in the input area, so a byte copy of the
    // described state is kept for ExecQuery to restore before each run.
    inDescribed_.assign(reinterpret_cast<const char*>(inArea_),
                        reinterpret_cast<const char*>(inArea_) + XSQLDA_LENGTH(Area(inArea_)->sqln));

    char item = isc_info_sql_stmt_type;
    char info[32] = {};
    VxFBEngineCall(isc_dsql_sql_info(status, &stmt_, 1, &item, sizeof info, info));
    VxFBCheckStatus(status);
    stmtType_ = 0;
    // The reply is one item byte, a two-byte length and then the value, which is why the value is
    // read at offset 3.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        stmtType_ = static_cast<int>(isc_vax_integer(info + 3, len));
    }

    const int count = Area(outArea_)->sqld;
    columns_.assign(count, {});
    outBuffers_.assign(count, {});
    outIndicators_.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& v = Area(outArea_)->sqlvar[i];
        TVxFBColumn& c = columns_[i];
        c.Name.assign(v.aliasname, v.aliasname_length);
        c.RelationName.assign(v.relname, v.relname_length);
        c.SqlType = BaseType(v);
        c.SubType = v.sqlsubtype;
        c.Scale = v.sqlscale;
        c.Length = v.sqllen;
        // A varying text starts with a two-byte length, and one spare byte keeps the buffer from
        // ever being empty. A VARCHAR of 10 bytes gets 13. The buffers must not be resized
        // afterwards, because the out area points into them.
        outBuffers_[i].assign(v.sqllen + (c.SqlType == SQL_VARYING ? 2 : 0) + 1, 0);
        v.sqldata = outBuffers_[i].data();
        v.sqlind = &outIndicators_[i];
        // The null bit is set for every column, so the indicator is in use even for columns
        // described as not null, and ReadRow can test it without a special case.
        v.sqltype = static_cast<ISC_SHORT>(c.SqlType | 1);
    }
    columnIndex_.Build(columns_);
    row_.assign(count, TVxFBValue());
}

// Dropping the statement ends its cursor too, so the cursor flag is just cleared. The kept rows go
// along with the out area, whose descriptions are needed to decode them. The SQL text and the
// parameter values stay, so Prepare can build the statement anew.
void TVxFBQuery::Unprepare()
{
    cursorOpen_ = false;
    hasRow_ = false;
    if (stmt_) {
        ISC_STATUS_ARRAY status;
        VxFBEngineCall(isc_dsql_free_statement(status, &stmt_, DSQL_drop));
        stmt_ = 0;
    }
    rowsRead_ = 0;
    ForgetKeptRows();
    std::free(outArea_);
    std::free(inArea_);
    outArea_ = inArea_ = nullptr;
    columns_.clear();
    columnIndex_.Clear();
    row_.clear();
}

// Needs a started transaction. The content goes out in segments of at most 32768 bytes: 70000
// bytes become 32768, 32768 and 4464. An empty string creates a blob without segments. The
// returned number is the blob id's bytes, copied unchanged.
std::uint64_t TVxFBQuery::WriteBlob(const std::string& bytes)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    VxFBEngineCall(isc_create_blob2(status, Database().Handle(), tr_->Handle(), &blob, &id, 0, nullptr));
    VxFBCheckStatus(status);
    for (std::size_t pos = 0; pos < bytes.size(); pos += kBlobSegment) {
        const std::size_t len = std::min<std::size_t>(kBlobSegment, bytes.size() - pos);
        VxFBEngineCall(isc_put_segment(status, &blob, static_cast<unsigned short>(len), bytes.data() + pos));
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY ignored;
            // Cancelling discards the half-written blob before the error is raised.
            VxFBEngineCall(isc_cancel_blob(ignored, &blob));
            VxFBCheckStatus(status);
        }
    }
    VxFBEngineCall(isc_close_blob(status, &blob));
    VxFBCheckStatus(status);
    std::uint64_t quad = 0;
    std::memcpy(&quad, &id, sizeof quad);
    return quad;
}

std::string TVxFBQuery::ReadBlob(const TVxFBValue& blobId)
{
    Database().CheckOwner();
    // A value that already carries its content is returned as text without asking the engine.
    if (blobId.GetKind() != TVxFBValue::Kind::BlobId) return blobId.AsString();
    std::string content;
    // The announced length serves to reserve the string once, so a large blob does not make it
    // grow step by step.
    ReadBlobSegments(
        blobId, [&content](std::size_t total) { content.reserve(total); },
        [&content](std::string_view piece) { content.append(piece); });
    return content;
}

// Hands over the content without storing it in the row, unlike ReadValue, so a large blob need not
// be in memory as a whole. A null gives no call, content already read comes as a single piece, and
// an index outside the row raises.
void TVxFBQuery::ReadBlobPieces(int index, const std::function<void(std::string_view)>& piece)
{
    const TVxFBValue& value = row_.at(index);
    if (value.IsNull())
        return;
    if (value.GetKind() != TVxFBValue::Kind::BlobId) {
        piece(value.Bytes());
        return;
    }
    Database().CheckOwner();
    ReadBlobSegments(value, [](std::size_t) {}, piece);
}

// Opens the blob, tells its whole length when the engine knows it, and hands
// over its segments in order.
void TVxFBQuery::ReadBlobSegments(const TVxFBValue& blobId, const std::function<void(std::size_t)>& length,
                                  const std::function<void(std::string_view)>& piece)
{
    EnsureTransaction();
    ISC_QUAD id{};
    const std::uint64_t quad = blobId.BlobQuad();
    std::memcpy(&id, &quad, sizeof id);
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    VxFBEngineCall(isc_open_blob2(status, Database().Handle(), tr_->Handle(), &blob, &id, 0, nullptr));
    VxFBCheckStatus(status);
    const char items[] = {isc_info_blob_total_length};
    char info[32] = {};
    VxFBEngineCall(isc_blob_info(status, &blob, sizeof items, items, sizeof info, info));
    // The length is only a hint for the receiver. If the engine does not supply it, reading goes
    // on without it.
    if (status[1] == 0 && info[0] == isc_info_blob_total_length) {
        const short size = static_cast<short>(isc_vax_integer(info + 1, 2));
        const ISC_LONG total = isc_vax_integer(info + 3, size);
        if (total > 0) length(static_cast<std::size_t>(total));
    }
    std::vector<char> segment(kBlobSegment);
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = VxFBEngineCall(isc_get_segment(status, &blob, &got, kBlobSegment, segment.data()));
        // isc_segment means that the buffer was filled before the segment ended. The bytes
        // received are valid and the next call brings the rest, so both results are treated alike.
        if (rc == 0 || rc == isc_segment) {
            piece(std::string_view(segment.data(), got));
            continue;
        }
        if (rc == isc_segstr_eof) break;
        // The close gets its own status array, so the read error survives to be raised.
        ISC_STATUS_ARRAY ignored;
        VxFBEngineCall(isc_close_blob(ignored, &blob));
        VxFBCheckStatus(status);
    }
    VxFBEngineCall(isc_close_blob(status, &blob));
    VxFBCheckStatus(status);
}

// Calls the producer with a sink that gathers pieces of any size into full segments. Two pieces of
// 20000 bytes give one segment of 32768, and the remaining 7232 are written after the producer
// returns.
std::uint64_t TVxFBQuery::WriteBlobPieces(
    const std::function<void(const std::function<void(std::string_view)>&)>& produce)
{
    Database().CheckOwner();
    EnsureTransaction();
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    VxFBEngineCall(isc_create_blob2(status, Database().Handle(), tr_->Handle(), &blob, &id, 0, nullptr));
    VxFBCheckStatus(status);
    std::string segment;
    segment.reserve(kBlobSegment);
    const auto put = [&](const char* data, std::size_t size) {
        VxFBEngineCall(isc_put_segment(status, &blob, static_cast<unsigned short>(size), data));
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY ignored;
            VxFBEngineCall(isc_cancel_blob(ignored, &blob));
            VxFBCheckStatus(status);
        }
    };
    try {
        produce([&](std::string_view bytes) {
            while (!bytes.empty()) {
                const std::size_t take = std::min<std::size_t>(kBlobSegment - segment.size(), bytes.size());
                segment.append(bytes.data(), take);
                bytes.remove_prefix(take);
                if (segment.size() == kBlobSegment) {
                    put(segment.data(), segment.size());
                    segment.clear();
                }
            }
        });
    } catch (...) {
        // When put failed, it has cancelled the blob already and the engine has cleared the
        // handle. An exception from the producer itself finds the handle still set, and the blob
        // is discarded here.
        if (blob) {
            ISC_STATUS_ARRAY ignored;
            VxFBEngineCall(isc_cancel_blob(ignored, &blob));
        }
        throw;
    }
    if (!segment.empty())
        put(segment.data(), segment.size());
    VxFBEngineCall(isc_close_blob(status, &blob));
    VxFBCheckStatus(status);
    std::uint64_t quad = 0;
    std::memcpy(&quad, &id, sizeof quad);
    return quad;
}

// Fills the input area from the parameters. The buffers and indicators belong to the caller and
// must outlive the execute call, because the area points into them. Both are sized once at the
// start so that those addresses stay put.
void TVxFBQuery::BindInput(std::vector<std::vector<char>>& buffers, std::vector<short>& indicators)
{
    XSQLDA* in = Area(inArea_);
    const int count = in->sqld;
    buffers.assign(count, {});
    indicators.assign(count, 0);
    using K = TVxFBValue::Kind;
    for (int i = 0; i < count; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        const int described = BaseType(v);
        // The bound value is read where it lies: a blob's text may run to
        // tens of megabytes.
        const TVxFBValue& bound = params_[markerParam_[i]].Value();
        // A blob id means nothing to a parameter that is not a blob, so the content is read and
        // bound in its place.
        const bool readBlob = bound.GetKind() == K::BlobId && described != SQL_BLOB;
        const TVxFBValue read = readBlob ? TVxFBValue::FromBlob(ReadBlob(bound)) : TVxFBValue::Null();
        const TVxFBValue& value = readBlob ? read : bound;
        std::vector<char>& buf = buffers[i];
        v.sqlind = &indicators[i];
        if (value.IsNull()) {
            // An indicator of -1 marks the null. The described type stays and a zeroed buffer is
            // still supplied.
            indicators[i] = -1;
            buf.assign(v.sqllen + 2 + 1, 0);
            v.sqldata = buf.data();
            v.sqltype = static_cast<ISC_SHORT>(described | 1);
            continue;
        }
        int type = described;
        if (described == SQL_BLOB) {
            // Any value bound to a blob is written as the blob's content.
            const bool text = value.GetKind() == K::Text || value.GetKind() == K::Blob;
            // An existing blob id is passed on without copying its content. Text and blob bytes
            // are written as they are, and other kinds as their string form.
            const std::uint64_t quad = value.GetKind() == K::BlobId ? value.BlobQuad()
                                       : text                       ? WriteBlob(value.Bytes())
                                                                    : WriteBlob(value.AsString());
            Put(buf, quad);
            type = SQL_BLOB;
        } else {
            switch (value.GetKind()) {
            case K::Text:
            case K::Blob:
                if (value.Bytes().size() > 32765) {
                    throw EVxException("Text too long for parameter " + params_[markerParam_[i]].Name());
                }
                buf.assign(value.Bytes().begin(), value.Bytes().end());
                buf.push_back(0);
                // Text is sent as SQL_TEXT whatever the parameter's type, leaving the conversion
                // to the engine. The length excludes the zero byte appended above.
                type = SQL_TEXT;
                v.sqllen = static_cast<ISC_SHORT>(value.Bytes().size());
                // For text the sub-type is a character set. A number's sub-type left in place
                // would be read as one, so it is cleared.
                if (described != SQL_TEXT && described != SQL_VARYING) v.sqlsubtype = 0;
                break;
            case K::Integer:
                // The smallest fitting type is used: 42 goes as a 32-bit integer, 3000000000 as a
                // 64-bit one. Dialects below 3 get a double instead.
                if (value.RawInt() >= INT32_MIN && value.RawInt() <= INT32_MAX) {
                    Put(buf, static_cast<ISC_LONG>(value.RawInt()));
                    type = SQL_LONG;
                } else if (Database().SQLDialect >= 3) {
                    Put(buf, static_cast<ISC_INT64>(value.RawInt()));
                    type = SQL_INT64;
                } else {
                    Put(buf, static_cast<double>(value.RawInt()));
                    type = SQL_DOUBLE;
                }
                // The described scale must go, or 42 bound to a column with two decimals would
                // arrive as 0.42.
                v.sqlscale = 0;
                break;
            case K::Decimal:
                if (Database().SQLDialect >= 3) {
                    Put(buf, static_cast<ISC_INT64>(value.RawInt()));
                    type = SQL_INT64;
                    // The integer is sent with its own scale: 12.34 travels as 1234 with scale -2.
                    v.sqlscale = static_cast<ISC_SHORT>(-value.Decimals());
                } else {
                    Put(buf, value.AsDouble());
                    type = SQL_DOUBLE;
                    v.sqlscale = 0;
                }
                break;
            case K::Double:
                Put(buf, value.RawDouble());
                type = SQL_DOUBLE;
                v.sqlscale = 0;
                break;
            case K::Date:
            case K::Time:
            case K::TimeStamp: {
                ISC_TIMESTAMP ts{};
                std::uint32_t time = 0;
                VxDateTimeToFB(value.RawDouble(), ts.timestamp_date, time);
                ts.timestamp_time = time;
                // Separate date and time types are used from dialect 3 on; below that both are
                // sent as a full timestamp.
                if (value.GetKind() == K::Date && Database().SQLDialect >= 3) {
                    Put(buf, ts.timestamp_date);
                    type = SQL_TYPE_DATE;
                } else if (value.GetKind() == K::Time && Database().SQLDialect >= 3) {
                    Put(buf, ts.timestamp_time);
                    type = SQL_TYPE_TIME;
                } else {
                    Put(buf, ts);
                    type = SQL_TIMESTAMP;
                }
                v.sqlscale = 0;
                break;
            }
            // Neither kind gets this far: a null has left the loop above, and a blob id has been
            // replaced by its content or has taken the blob branch.
            case K::Null:
            case K::BlobId:
                break;
            }
            // Text is left out because its buffer is one byte longer than its length.
            if (type != SQL_TEXT) v.sqllen = static_cast<ISC_SHORT>(buf.size());
        }
        v.sqldata = buf.data();
        v.sqltype = static_cast<ISC_SHORT>(type | 1);
    }
}

// Each run starts from a closed result and the described input types. Close comes before the new
// execute because a statement can have just one open cursor.
void TVxFBQuery::ExecQuery()
{
    Database().CheckOwner();
    EnsureTransaction();
    Prepare();
    Close();
    // Start from the described input types, so earlier bindings leave no trace.
    std::memcpy(inArea_, inDescribed_.data(), inDescribed_.size());
    ISC_STATUS_ARRAY status;
    std::vector<std::vector<char>> buffers;
    std::vector<short> indicators;
    BindInput(buffers, indicators);
    // A statement without parameters gets no input area at all.
    XSQLDA* in = Area(inArea_)->sqld > 0 ? Area(inArea_) : nullptr;
    rowsAffected_ = 0;
    rowsRead_ = 0;

    const auto dialect = static_cast<unsigned short>(Database().SQLDialect);
    const bool isSelect = stmtType_ == isc_info_sql_stmt_select || stmtType_ == isc_info_sql_stmt_select_for_upd;
    if (isSelect) {
        VxFBEngineCall(isc_dsql_execute(status, tr_->Handle(), &stmt_, dialect, in));
        VxFBCheckStatus(status);
        cursorOpen_ = true;
        // The first row is fetched right away, so after a select the row flag tells whether the
        // result is empty.
        Fetch();
    } else if (Area(outArea_)->sqld > 0) {
        // A statement that returns values without being a select, such as an execute procedure,
        // delivers a single row straight into the out area. No cursor is opened, so a following
        // Next ends the result.
        VxFBEngineCall(isc_dsql_execute2(status, tr_->Handle(), &stmt_, dialect, in, Area(outArea_)));
        VxFBCheckStatus(status);
        ReadRow(row_);
        hasRow_ = true;
    } else {
        VxFBEngineCall(isc_dsql_execute(status, tr_->Handle(), &stmt_, dialect, in));
        VxFBCheckStatus(status);
        rowsAffected_ = QueryRowsAffected();
    }
}

std::int64_t TVxFBQuery::QueryRowsAffected()
{
    if (stmtType_ != isc_info_sql_stmt_insert && stmtType_ != isc_info_sql_stmt_update &&
        stmtType_ != isc_info_sql_stmt_delete) {
        return 0;
    }
    ISC_STATUS_ARRAY status;
    char item = isc_info_sql_records;
    char info[64] = {};
    VxFBEngineCall(isc_dsql_sql_info(status, &stmt_, 1, &item, sizeof info, info));
    VxFBCheckStatus(status);
    if (info[0] != isc_info_sql_records) return 0;
    std::int64_t total = 0;
    // After the three header bytes come counters, each a kind byte, a two-byte length and a
    // number. Rows merely selected are counted there too and must be skipped: an update that read
    // 3 rows and changed 3 gives 3, not 6.
    const char* p = info + 3;
    while (p < info + sizeof info && *p != isc_info_end) {
        const char kind = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const std::int64_t count = isc_vax_integer(p, len);
        p += len;
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
            kind == isc_info_req_delete_count) {
            total += count;
        }
    }
    return total;
}

// Fetches the next row of the result into the out area; at the end the
// cursor closes.
bool TVxFBQuery::FetchRaw()
{
    ISC_STATUS_ARRAY status;
    const auto dialect = static_cast<unsigned short>(Database().SQLDialect);
    const ISC_STATUS rc = VxFBEngineCall(isc_dsql_fetch(status, &stmt_, dialect, Area(outArea_)));
    // 100 is the engine's code for the end of the rows, not an error.
    if (rc == 100) {
        CloseCursor();
        return false;
    }
    VxFBCheckStatus(status);
    ++rowsRead_;
    return true;
}

bool TVxFBQuery::Fetch()
{
    if (!FetchRaw()) {
        hasRow_ = false;
        // Standing past the end is expressed as a position equal to the number of kept rows.
        position_ = kept_.size();
        return false;
    }
    ReadRow(row_);
    hasRow_ = true;
    if (keeping_) {
        // Packed now, because the next fetch overwrites the out area.
        kept_.push_back(EncodeFetchedRow());
        position_ = kept_.size() - 1;
    }
    return true;
}

void TVxFBQuery::ReadRow(std::vector<TVxFBValue>& into)
{
    into.resize(static_cast<std::size_t>(Area(outArea_)->sqld));
    for (int i = 0; i < Area(outArea_)->sqld; ++i) {
        const XSQLVAR& v = Area(outArea_)->sqlvar[i];
        TVxFBValue& value = into[static_cast<std::size_t>(i)];
        // A negative indicator means null; the data bytes then hold nothing to decode.
        if (*v.sqlind < 0)
            value = TVxFBValue();
        else
            DecodeValue(i, v.sqldata, false, value);
    }
}

// One column's value from its bytes: as the out area holds them, or as a
// kept row holds them (fixed-length text then carries its length first).
void TVxFBQuery::DecodeValue(int i, const char* d, bool kept, TVxFBValue& value) const
{
    const XSQLVAR& v = Area(outArea_)->sqlvar[i];
    // Copies the bytes out because a kept row is packed without gaps, and its numbers may start at
    // any address.
    auto get = [d](auto sample) {
        decltype(sample) x;
        std::memcpy(&x, d, sizeof x);
        return x;
    };
    // The engine gives decimals as a negative scale: -2 becomes 2 here, and the stored 1234 is
    // read as 12.34.
    const int scale = -v.sqlscale;
    switch (BaseType(v)) {
    case SQL_TEXT: {
        // Octets (sub-type 1) keep every byte; text loses the padding.
        const std::size_t len = kept ? get(static_cast<unsigned short>(0)) : static_cast<std::size_t>(v.sqllen);
        const char* text = kept ? d + 2 : d;
        value = TVxFBValue::FromString(v.sqlsubtype == 1 ? std::string(text, len) : RightTrimmed(text, len));
        break;
    }
    case SQL_VARYING: {
        const auto len = get(static_cast<unsigned short>(0));
        value = TVxFBValue::FromString(std::string(d + 2, len));
        break;
    }
    case SQL_SHORT: {
        const auto x = get(static_cast<ISC_SHORT>(0));
        value = scale > 0 ? TVxFBValue::FromDecimal(x, scale) : TVxFBValue::FromInt(x);
        break;
    }
    case SQL_LONG: {
        const auto x = get(static_cast<ISC_LONG>(0));
        value = scale > 0 ? TVxFBValue::FromDecimal(x, scale) : TVxFBValue::FromInt(x);
        break;
    }
    case SQL_INT64: {
        const auto x = get(static_cast<ISC_INT64>(0));
        value = scale > 0 ? TVxFBValue::FromDecimal(x, scale) : TVxFBValue::FromInt(x);
        break;
    }
    case SQL_FLOAT: value = TVxFBValue::FromDouble(get(0.0f)); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: value = TVxFBValue::FromDouble(get(0.0)); break;
    case SQL_TYPE_DATE: value = TVxFBValue::FromDate(VxFBToDateTime(get(static_cast<ISC_DATE>(0)), 0)); break;
    case SQL_TYPE_TIME: value = TVxFBValue::FromTime(VxFBToDateTime(kFBDateOfZero, get(static_cast<ISC_TIME>(0)))); break;
    case SQL_TIMESTAMP: {
        const auto ts = get(ISC_TIMESTAMP{});
        value = TVxFBValue::FromDateTime(VxFBToDateTime(ts.timestamp_date, ts.timestamp_time));
        break;
    }
    // Only the id is taken here, so fetching a row does not read its blobs.
    case SQL_BLOB: value = TVxFBValue::FromBlobId(get(static_cast<std::uint64_t>(0))); break;
    case SQL_BOOLEAN: value = TVxFBValue::FromInt(*reinterpret_cast<const unsigned char*>(d) ? 1 : 0); break;
    default: throw EVxException("Unsupported column type of " + columns_[i].Name);
    }
}

// A kept row is the out area's bytes packed: per column a null mark, then
// for text its length and bytes without the padding, else its fixed bytes.
std::string TVxFBQuery::EncodeFetchedRow() const
{
    std::string row;
    for (int i = 0; i < Area(outArea_)->sqld; ++i) {
        const XSQLVAR& v = Area(outArea_)->sqlvar[i];
        // A null costs one byte, the mark alone. WalkKeptRow has to read exactly the layout
        // written here, so the two change together.
        if (*v.sqlind < 0) {
            row += '\0';
            continue;
        }
        row += '\1';
        const char* d = v.sqldata;
        switch (BaseType(v)) {
        case SQL_TEXT: {
            // A CHAR(5) holding "AB" is kept as the mark, a length of 2 and two letters, five
            // bytes in all. Octets keep their trailing bytes, since a space may be data there.
            auto len = static_cast<unsigned short>(v.sqllen);
            if (v.sqlsubtype != 1)
                while (len > 0 && d[len - 1] == ' ') --len;
            row.append(reinterpret_cast<const char*>(&len), 2);
            row.append(d, len);
            break;
        }
        case SQL_VARYING: {
            unsigned short len = 0;
            std::memcpy(&len, d, 2);
            // The buffer already begins with its two-byte length, so that goes along in the same
            // copy.
            row.append(d, 2u + len);
            break;
        }
        default: row.append(d, static_cast<std::size_t>(v.sqllen));
        }
    }
    return row;
}

// Walks a kept row's columns, giving each one's bytes (null when the
// column is null) until `visit` returns false.
template <typename Visit>
void TVxFBQuery::WalkKeptRow(const std::string& row, Visit visit) const
{
    // A kept row has no table of offsets, so a column is reached by stepping over those before it.
    // Returning false from the visitor spares the walk through the rest.
    const char* p = row.data();
    for (int i = 0; i < Area(outArea_)->sqld; ++i) {
        const XSQLVAR& v = Area(outArea_)->sqlvar[i];
        if (*p++ == '\0') {
            if (!visit(i, nullptr)) return;
            continue;
        }
        if (!visit(i, p)) return;
        unsigned short len = 0;
        switch (BaseType(v)) {
        case SQL_TEXT:
        case SQL_VARYING:
            std::memcpy(&len, p, 2);
            p += 2 + len;
            break;
        default: p += v.sqllen;
        }
    }
}

void TVxFBQuery::Next()
{
    Database().CheckOwner();
    // Rows already kept are replayed before the cursor is asked: with 5 kept and the reader on
    // position 2, this moves to position 3 without a fetch. From the last kept row on, Fetch takes
    // over.
    if (keeping_ && position_ + 1 < kept_.size()) {
        MoveToKeptRow(static_cast<int>(position_ + 1));
        return;
    }
    if (!cursorOpen_) {
        hasRow_ = false;
        position_ = kept_.size();
        return;
    }
    Fetch();
}

// Ends the result but leaves the statement prepared, so it can be run again without another
// Prepare.
void TVxFBQuery::Close()
{
    hasRow_ = false;
    rowsRead_ = 0;
    ForgetKeptRows();
    CloseCursor();
}

void TVxFBQuery::CloseCursor()
{
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    ISC_STATUS_ARRAY status;
    // DSQL_close ends just the cursor, whereas DSQL_drop in Unprepare gives up the statement.
    VxFBEngineCall(isc_dsql_free_statement(status, &stmt_, DSQL_close));
}

// Rows read earlier were not stored, so the query is run again and fetched up to where the reader
// stood. After 3 rows read, rows 1 to 3 are kept and the reader is put back on index 2. On an open
// result that already keeps its rows the call changes nothing.
void TVxFBQuery::KeepRows()
{
    Database().CheckOwner();
    if (keeping_) return;
    Prepare();
    if (!IsPlainSelect()) throw EVxException("Only the rows of a select can be kept");
    // Where the reader stands: the rows it read, and whether it went past the last.
    const std::int64_t read = rowsRead_;
    // Must be worked out before ExecQuery, which resets both the row flag and the count.
    const bool ended = !hasRow_ && read > 0;
    ExecQuery();
    keeping_ = true;
    // Keeping was still off when ExecQuery fetched the first row, so that row is added by hand.
    if (hasRow_) kept_.push_back(EncodeFetchedRow());
    while (static_cast<std::int64_t>(kept_.size()) < read && KeepNextRow()) {
    }
    if (ended) {
        while (KeepNextRow()) {
        }
        // The last row's values are loaded but the row flag is cleared, so the reader stands past
        // the end as before.
        if (!kept_.empty()) MoveToKeptRow(static_cast<int>(kept_.size()) - 1);
        hasRow_ = false;
        position_ = kept_.size();
    } else if (!kept_.empty()) {
        MoveToKeptRow(static_cast<int>(kept_.size()) - 1);
    }
}

// Adds one more row to the kept ones without moving the reader: the current row and position stay.
// It returns false when rows are not being kept, the cursor is closed or the result has ended.
bool TVxFBQuery::KeepNextRow()
{
    Database().CheckOwner();
    if (!keeping_ || !cursorOpen_) return false;
    if (!FetchRaw()) return false;
    kept_.push_back(EncodeFetchedRow());
    return true;
}

// Decodes every column again into the current row, so a blob read in earlier is back to being an
// id. An index outside the kept rows raises.
void TVxFBQuery::MoveToKeptRow(int index)
{
    const std::string& kept = kept_.at(static_cast<std::size_t>(index));
    WalkKeptRow(kept, [this](int i, const char* d) {
        TVxFBValue& value = row_[static_cast<std::size_t>(i)];
        if (d)
            DecodeValue(i, d, true, value);
        else
            value = TVxFBValue();
        return true;
    });
    position_ = static_cast<std::size_t>(index);
    hasRow_ = true;
}

// Gives a cell of any kept row without moving the reader. The returned reference holds only until
// more rows of that column are decoded, since the vector may then move.
const TVxFBValue& TVxFBQuery::KeptValue(int row, int column)
{
    if (column < 0 || column >= FieldCount()) throw EVxException("Field index out of range");
    std::vector<TVxFBValue>& values = keptColumns_[column];
    // The column is decoded once for all rows kept so far, then for each
    // row kept later.
    while (values.size() < kept_.size()) {
        // The number of decoded values is also the index of the next row to decode: with 100 rows
        // kept and 40 decoded, the loop goes on at index 40.
        const std::string& kept = kept_[values.size()];
        WalkKeptRow(kept, [&](int i, const char* d) {
            if (i < column) return true;
            values.emplace_back();
            if (d) DecodeValue(i, d, true, values.back());
            return false;
        });
    }
    return values.at(static_cast<std::size_t>(row));
}

void TVxFBQuery::ForgetKeptRows()
{
    keeping_ = false;
    // Swapping with an empty vector gives the memory back at once; clear would keep the capacity.
    std::vector<std::string>().swap(kept_);
    keptColumns_.clear();
    position_ = 0;
}

// Has to run while the transaction is still active, because the remaining kept rows are fetched
// here.
void TVxFBQuery::TransactionEnding()
{
    if (!cursorOpen_) return;
    // The hook gets its chance while the cursor is still open. It may close the cursor itself, as
    // may fetching the last row, hence the second test below.
    if (BeforeCursorClose) BeforeCursorClose();
    // A reader that keeps its rows keeps the rest of them too.
    while (keeping_ && KeepNextRow()) {
    }
    if (!cursorOpen_) return;
    // The engine closes the cursor with the transaction; the current row
    // (and any kept row) stays readable, and Next past them ends the result.
    CloseCursor();
}

// Unlike TransactionEnding this drops the rows as well. Until SetTransaction supplies a new one,
// running the statement raises.
void TVxFBQuery::TransactionGone()
{
    Close();
    tr_ = nullptr;
}

TVxFBField TVxFBQuery::Fields(int index)
{
    if (index < 0 || index >= FieldCount()) throw EVxException("Field index out of range");
    return TVxFBField(*this, index);
}

int TVxFBQuery::FieldIndex(const std::string& name) const { return columnIndex_.Find(name); }

TVxFBField TVxFBQuery::FieldByName(const std::string& name)
{
    const int index = FieldIndex(name);
    if (index < 0) throw EVxException("Field '" + name + "' not found");
    return TVxFBField(*this, index);
}

const TVxFBValue& TVxFBQuery::ReadValue(int index)
{
    TVxFBValue& value = row_.at(index);
    // The content replaces the id in the current row, so a second read of the same field does not
    // go to the engine again.
    if (value.GetKind() == TVxFBValue::Kind::BlobId) value = TVxFBValue::FromBlob(ReadBlob(value));
    return value;
}

// Required by TVxFBRecordSource, so setting a field obtained from a query raises for any column.
void TVxFBQuery::WriteValue(int, TVxFBValue)
{
    throw EVxException("Cannot modify a read-only query");
}

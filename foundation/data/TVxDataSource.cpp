// Data sources and their links: the followers of each dataset are found
// through one table, so a move made through any source reaches them all.
#include "foundation/data/TVxDataSource.h"

#include "base/VxException.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Datasets with their data sources. Forms and their data sources live on
// the main thread; the lock only keeps the table whole when a worker frees
// a dataset of its own meanwhile.
std::map<const TVxFBDataSet*, std::vector<TVxDataSource*>>& Followers()
{
    // Built on first use, so a data source constructed during static initialisation finds the
    // table ready.
    static std::map<const TVxFBDataSet*, std::vector<TVxDataSource*>> table;
    return table;
}

std::mutex& FollowersLock()
{
    static std::mutex lock;
    return lock;
}

// Drops every entry equal to the item and keeps the others in order: a, b, c without b becomes a,
// c. An absent item changes nothing.
template <class T>
void EraseOne(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// ---- TVxDataLink -----------------------------------------------------------

TVxDataLink::~TVxDataLink() { SetDataSource(nullptr); }

// Leaves the old source before joining the new one, so a link is listed by one source at most.
// Passing null detaches without any notice, which lets the destructor call this without reaching a
// virtual method.
void TVxDataLink::SetDataSource(TVxDataSource* source)
{
    if (source == source_) return;
    if (source_) source_->RemoveLink(this);
    // Set before the notice below, because an ActiveChanged override may ask for DataSource() or
    // Active().
    source_ = source;
    if (source_) {
        source_->AddLink(this);
        ActiveChanged();
    }
}

bool TVxDataLink::Active() const { return source_ && source_->State() != TVxDataSetState::dsInactive; }

bool TVxDataLink::Editing() const
{
    if (!source_) return false;
    const TVxDataSetState state = source_->State();
    return state == TVxDataSetState::dsEdit || state == TVxDataSetState::dsInsert;
}

// ---- TVxDataSource ---------------------------------------------------------

TVxDataSource::~TVxDataSource()
{
    // Links are still attached here, so they hear that the dataset has gone. The next line then
    // clears their pointers directly, since calling back into RemoveLink would serve no purpose in
    // a dying source.
    SetDataSet(nullptr);
    for (TVxDataLink* link : std::vector<TVxDataLink*>(links_)) link->source_ = nullptr;
}

// Moves this source from one dataset's followers to another's, then tells its links. Giving it the
// dataset it already has does nothing and sends no notice.
void TVxDataSource::SetDataSet(TVxFBDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    {
        // Held for the table update only. SourcesOf takes the same non-recursive mutex, so a link
        // that makes a move from within its notice would deadlock if the lock were still held
        // below.
        std::lock_guard<std::mutex> hold(FollowersLock());
        auto& table = Followers();
        if (dataSet_) {
            auto it = table.find(dataSet_);
            if (it != table.end()) {
                EraseOne(it->second, this);
                // An emptied entry is removed so that the table does not keep the address of a
                // dataset nobody follows.
                if (it->second.empty()) table.erase(it);
            }
        }
        if (dataSet) table[dataSet].push_back(this);
    }
    if (dataSet_) dataSet_->RemoveFollower(this);
    if (dataSet) dataSet->AddFollower(this);
    dataSet_ = dataSet;
    const Snapshot before = known_;
    // Refreshed before the links hear anything, so known_ already describes the new dataset if a
    // link makes a move in response.
    known_ = Take();
    // Walks a copy, because a link may detach itself during the notice and so change links_.
    for (TVxDataLink* link : std::vector<TVxDataLink*>(links_)) {
        // Sent even when both datasets are open, since the link now watches a different one.
        // EditingChanged depends on the flags: going from a dataset in dsEdit to one in dsBrowse
        // turns editing from true to false and sends it.
        link->ActiveChanged();
        if (before.editing != known_.editing) link->EditingChanged();
    }
}

// Takes the ordinary path, so the table entry disappears and the links are told.
void TVxDataSource::DataSetGone(TVxFBDataSet&) { SetDataSet(nullptr); }

TVxDataSetState TVxDataSource::State() const
{
    return dataSet_ ? dataSet_->State() : TVxDataSetState::dsInactive;
}

// Returns a copy made under the lock, so callers can loop over it while sources come and go. An
// unfollowed dataset gives an empty list.
std::vector<TVxDataSource*> TVxDataSource::SourcesOf(const TVxFBDataSet& dataSet)
{
    std::lock_guard<std::mutex> hold(FollowersLock());
    auto& table = Followers();
    auto it = table.find(&dataSet);
    return it == table.end() ? std::vector<TVxDataSource*>{} : it->second;
}

// Reduces the state to two flags: dsBrowse gives active true and editing false, while dsEdit and
// dsInsert both give true and true.
TVxDataSource::Snapshot TVxDataSource::Take() const
{
    const TVxDataSetState state = State();
    return {state != TVxDataSetState::dsInactive,
            state == TVxDataSetState::dsEdit || state == TVxDataSetState::dsInsert};
}

void TVxDataSource::Tell(const Snapshot& before)
{
    const Snapshot now = Take();
    known_ = now;
    for (TVxDataLink* link : std::vector<TVxDataLink*>(links_)) {
        // A link may leave its source while hearing of a change.
        if (link->source_ != this) continue;
        if (before.active != now.active) link->ActiveChanged();
        if (before.editing != now.editing) link->EditingChanged();
        // Needs no comparison, because the snapshot holds no row position: a Next within dsBrowse
        // leaves both flags alike yet shows another record.
        link->RecordChanged();
    }
}

// All moves below pass through here, so the sources sharing the dataset are told as well as this
// one. Without a dataset it raises before anyone is told.
template <class Move>
void TVxDataSource::Run(Move move)
{
    if (!dataSet_) throw EVxException("No dataset");
    TVxFBDataSet& dataSet = *dataSet_;
    try {
        move(dataSet);
    } catch (...) {
        // A move that fails may still have changed the row or the state, so followers are told
        // before the exception goes on to the caller.
        VxDataSetChanged(dataSet);
        throw;
    }
    VxDataSetChanged(dataSet);
}

void TVxDataSource::Open() { Run([](TVxFBDataSet& ds) { ds.Open(); }); }
void TVxDataSource::Close() { Run([](TVxFBDataSet& ds) { ds.Close(); }); }
void TVxDataSource::Edit() { Run([](TVxFBDataSet& ds) { ds.Edit(); }); }
void TVxDataSource::Insert() { Run([](TVxFBDataSet& ds) { ds.Insert(); }); }
void TVxDataSource::Append() { Run([](TVxFBDataSet& ds) { ds.Append(); }); }
void TVxDataSource::Post() { Run([](TVxFBDataSet& ds) { ds.Post(); }); }
void TVxDataSource::Cancel() { Run([](TVxFBDataSet& ds) { ds.Cancel(); }); }
void TVxDataSource::Delete() { Run([](TVxFBDataSet& ds) { ds.Delete(); }); }
void TVxDataSource::First() { Run([](TVxFBDataSet& ds) { ds.First(); }); }
void TVxDataSource::Next() { Run([](TVxFBDataSet& ds) { ds.Next(); }); }
void TVxDataSource::Prior() { Run([](TVxFBDataSet& ds) { ds.Prior(); }); }
void TVxDataSource::Last() { Run([](TVxFBDataSet& ds) { ds.Last(); }); }
void TVxDataSource::Refresh() { Run([](TVxFBDataSet& ds) { ds.Refresh(); }); }

void TVxDataSource::SetFieldValue(const std::string& field, TVxFBValue value)
{
    // Moving the value out is possible because Run calls the lambda only once.
    Run([&](TVxFBDataSet& ds) { ds.FieldByName(field).SetValue(std::move(value)); });
}

void TVxDataSource::AddLink(TVxDataLink* link)
{
    // A link is listed once however often it is added, so it does not hear the same notice twice.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TVxDataSource::RemoveLink(TVxDataLink* link) { EraseOne(links_, link); }

// ---- notices ---------------------------------------------------------------

void VxDataSetChanged(TVxFBDataSet& dataSet)
{
    const std::vector<TVxDataSource*> sources = TVxDataSource::SourcesOf(dataSet);
    for (TVxDataSource* source : sources) {
        // A link may have let go of a source while hearing of the change.
        const std::vector<TVxDataSource*> now = TVxDataSource::SourcesOf(dataSet);
        if (std::find(now.begin(), now.end(), source) == now.end()) continue;
        // Each source compares with what its own links last heard.
        source->Tell(source->known_);
    }
}

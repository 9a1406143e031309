// TVxDataSource and TVxDataLink: who follows a dataset. A data source
// stands between one dataset and the links that watch it (an edit
// controller, a form's controls); every data source of a dataset hears of
// every move made through any of them, so two sources over one dataset stay
// in step. Code that moves a dataset directly tells its followers with
// VxDataSetChanged.
#pragma once

#include "platform/fb/TVxFBDataSet.h"

#include <vector>

class TVxDataSource;

class TVxDataLink {
public:
    TVxDataLink() = default;
    virtual ~TVxDataLink();
    TVxDataLink(const TVxDataLink&) = delete;
    TVxDataLink& operator=(const TVxDataLink&) = delete;

    TVxDataSource* DataSource() const { return source_; }
    void SetDataSource(TVxDataSource* source);
    // The data source's dataset is open.
    bool Active() const;
    // The data source's dataset is in edit or insert state.
    bool Editing() const;

protected:
    friend class TVxDataSource;
    // The dataset was opened or closed (or the source got another dataset).
    virtual void ActiveChanged() {}
    // The dataset entered or left edit or insert state.
    virtual void EditingChanged() {}
    // The current record, or a value of it, may have changed.
    virtual void RecordChanged() {}

private:
    TVxDataSource* source_ = nullptr;
};

class TVxDataSource : private TVxFBDataSetFollower {
public:
    TVxDataSource() = default;
    explicit TVxDataSource(TVxFBDataSet* dataSet) { SetDataSet(dataSet); }
    ~TVxDataSource();
    TVxDataSource(const TVxDataSource&) = delete;
    TVxDataSource& operator=(const TVxDataSource&) = delete;

    TVxFBDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TVxFBDataSet* dataSet);
    // dsInactive without a dataset.
    TVxDataSetState State() const;

    // The dataset's moves, each followed by the notices it calls for.
    void Open();
    void Close();
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void First();
    void Next();
    void Prior();
    void Last();
    void Refresh();
    // Writes a field of the current row (the dataset must be editing).
    void SetFieldValue(const std::string& field, TVxFBValue value);

    // Every data source of a dataset, in the order they were given it.
    static std::vector<TVxDataSource*> SourcesOf(const TVxFBDataSet& dataSet);

private:
    friend class TVxDataLink;
    friend void VxDataSetChanged(TVxFBDataSet& dataSet);
    // The dataset is being freed: let go of it.
    void DataSetGone(TVxFBDataSet& dataSet) override;
    struct Snapshot {
        bool active = false;
        bool editing = false;
    };
    Snapshot Take() const;
    // Runs one move and tells the followers of every source of the dataset.
    template <class Move>
    void Run(Move move);
    void Tell(const Snapshot& before);
    void AddLink(TVxDataLink* link);
    void RemoveLink(TVxDataLink* link);

    TVxFBDataSet* dataSet_ = nullptr;
    std::vector<TVxDataLink*> links_;
    Snapshot known_;
};

// Tells every data source of the dataset, and so every link, that the
// dataset moved outside a data source (opened, edited, scrolled, posted ...).
void VxDataSetChanged(TVxFBDataSet& dataSet);

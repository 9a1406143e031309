// TVxFBDataSource: puts a Firebird dataset behind the data-source
// interface of the data-aware controls, as a data source component stands
// between a dataset and its controls. Fields read and write as edit text
// (dates as "mm/dd/yyyy"); the controls hear of every change made through
// it. A data module that moves the dataset itself (opens it, scrolls it)
// calls DataSetChanged afterwards so the controls show the new row.
// Moves made through this source reach the dataset's other data sources
// (an editing dialog's controller) and theirs reach these controls.
#pragma once

#include "foundation/data/TVxDataSource.h"
#include "foundation/data/VxDataSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TVxFBDataSet;

class TVxFBDataSource : public IVxDataSource {
public:
    explicit TVxFBDataSource(TVxFBDataSet& dataSet);
    ~TVxFBDataSource() override;

    TVxFBDataSet& DataSet() { return dataSet_; }
    // The row or the state of the dataset changed outside this source.
    void DataSetChanged();

    IVxField* FindField(const std::string& name) override;
    bool IsEditing() const override;
    bool CanModify() const override;
    void Edit() override;
    void Modified() override {}
    void UpdateRecord() override;
    void Post() override;
    void Refresh() override;
    void AddLink(IVxDataLink* link) override;
    void RemoveLink(IVxDataLink* link) override;

    // A field's value changed through this source.
    void FieldChanged(IVxField* field);

private:
    class Field;
    // Hears of moves made through the dataset's other data sources.
    class Follower : public TVxDataLink {
    public:
        explicit Follower(TVxFBDataSource& owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override { owner_.MovedElsewhere(); }
        void EditingChanged() override { owner_.MovedElsewhere(); }
        void RecordChanged() override { owner_.MovedElsewhere(); }

    private:
        TVxFBDataSource& owner_;
    };
    void NotifyEditing();
    void NotifyLinks();
    void MovedElsewhere();
    // Tells the dataset's other data sources of a move made here.
    void Announce();

    TVxFBDataSet& dataSet_;
    std::map<std::string, std::unique_ptr<Field>> fields_;
    std::vector<IVxDataLink*> links_;
    TVxDataSource peer_;
    Follower follower_{*this};
    bool announcing_ = false;
};

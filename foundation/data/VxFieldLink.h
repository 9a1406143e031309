// TVxFieldLink: a data-aware control's hold on one field of a data source.
// It links the control to the source while bound, lets go when either
// side goes away, and finds the bound field.
#pragma once

#include "foundation/data/VxDataSource.h"

#include <string>

class TVxFieldLink : public IVxDataLink {
public:
    TVxFieldLink() = default;
    ~TVxFieldLink() override;
    TVxFieldLink(const TVxFieldLink&) = delete;
    TVxFieldLink& operator=(const TVxFieldLink&) = delete;

    std::string GetDataField() const { return dataField_; }
    void SetDataField(const std::string& name);
    IVxDataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(IVxDataSource* source);
    // The bound field; none without a source or a field name.
    IVxField* Field() const;

    void DataSourceGone() override;

protected:
    // The control was bound to another source, or its source went away.
    virtual void SourceChanged() {}
    // Puts the source's record into editing when it is not and may be.
    void StartEditing();

private:
    std::string dataField_;
    IVxDataSource* dataSource_ = nullptr;
};

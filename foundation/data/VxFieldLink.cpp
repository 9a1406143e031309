// Binding a data-aware control to a field of a data source.
#include "foundation/data/VxFieldLink.h"

// Unlinks first, so the source does not keep a pointer to a destroyed link.
TVxFieldLink::~TVxFieldLink()
{
    if (dataSource_ != nullptr)
        dataSource_->RemoveLink(this);
}

void TVxFieldLink::SetDataField(const std::string& name)
{
    dataField_ = name;
    DataChange(nullptr);
}

void TVxFieldLink::SetDataSource(IVxDataSource* source)
{
    // Binding to the same source again does nothing, which avoids a needless unlink and reload of
    // the control.
    if (dataSource_ == source)
        return;
    if (dataSource_ != nullptr)
        dataSource_->RemoveLink(this);
    dataSource_ = source;
    if (dataSource_ != nullptr)
        dataSource_->AddLink(this);
    SourceChanged();
    DataChange(nullptr);
}

IVxField* TVxFieldLink::Field() const
{
    return dataSource_ == nullptr || dataField_.empty() ? nullptr : dataSource_->FindField(dataField_);
}

void TVxFieldLink::DataSourceGone()
{
    // Forgetting the source here keeps the destructor and SetDataSource from calling RemoveLink on
    // an object that is being destroyed.
    dataSource_ = nullptr;
    SourceChanged();
}

void TVxFieldLink::StartEditing()
{
    if (dataSource_ != nullptr && !dataSource_->IsEditing() && dataSource_->CanModify())
        dataSource_->Edit();
}

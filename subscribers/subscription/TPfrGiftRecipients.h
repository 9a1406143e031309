// TPfrGiftRecipients ("Gift To" tab): the subscribers who receive this
// subscriber's gifts, read only.
#pragma once

#include <QFrame>

class QTableWidget;

class TPfrGiftRecipients : public QFrame {
public:
    explicit TPfrGiftRecipients(QWidget* parent = nullptr);

    void Load(int addressId);
    bool Loaded() const { return loaded_; }
    void Unload();
    QTableWidget* Grid() const { return grid_; }

private:
    bool loaded_ = false;
    QTableWidget* grid_ = nullptr;
};

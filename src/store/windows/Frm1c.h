#pragma once

#include "store/controllers/merge.h"
#include "ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qvl::ui {
class NoteEdit;
}

namespace qvl::store {

// "Слияние баз данных": copies the notes the main window lists into another note database. One
// shared window, modeless. The logic is MergeController's.
class Frm1c : public ui::QvlForm, private IMergeView
{
    Q_OBJECT
public:
    Frm1c(NoteStore& store, MergePorts ports);
    ~Frm1c() override;

protected:
    void formLoad() override;
    void formActivate() override;

private:
    void buildControls();

    // IMergeView
    QString targetPath() const override;
    void setTargetPath(const QString& path) override;
    void setCopyEnabled(bool enabled) override;
    void setCopyCaption(const QString& caption) override;
    void takeFocus() override;
    void closeWindow() override;

    MergeController m_logic;

    ui::NoteEdit* P0 = nullptr;
    QLabel* P1c = nullptr;
    QLineEdit* P1 = nullptr;
    QPushButton* K1 = nullptr;
    QPushButton* K2 = nullptr;
};

// The menu command "Слияние баз данных": shows the shared merge window, loading it first when it
// is not loaded (the ports are taken only then).
Frm1c* ShowMergeWindow(NoteStore& store, MergePorts ports);

} // namespace qvl::store

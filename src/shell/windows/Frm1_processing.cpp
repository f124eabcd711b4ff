#include "shell/windows/Frm1.h"

#include "shell/appcontext.h"
#include "tools/windows/Frm5.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/windowops.h"

#include <QPointer>

namespace qvl::shell {

namespace {

// The note text box P4 as the text-processing window reaches it. Once the main window is gone
// it reads "" and writes nothing.
class MainNoteBox : public tools::IProcessingNoteBox
{
public:
    explicit MainNoteBox(QWidget* box) : m_box(box) {}

    QString text() const override { return m_box ? ui::GetText(m_box) : QString(); }
    void setText(const QString& text) override
    {
        if (m_box)
            ui::SetLargeText(m_box, text);
    }
    QString selectedText() const override { return m_box ? ui::GetSelText(m_box) : QString(); }
    void replaceSelection(const QString& text) override
    {
        if (m_box)
            ui::ReplaceSelection(m_box, text);
    }
    void focus() override
    {
        if (!m_box)
            return;
        ui::FocusForm(m_box->window());
        m_box->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> m_box;
};

} // namespace

void Frm1::mnu6e_Click()
{
    if (offerToRecorder("mnu6e_Click"))
        return;
    tools::ShowProcessingWindow(m_app.tools(), [this] {
        tools::Frm5Ports ports;
        ports.note = std::make_unique<MainNoteBox>(P4);
        return ports;
    });
}

} // namespace qvl::shell

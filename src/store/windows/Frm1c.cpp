/*
 * A single shared window that copies the notes passed by the current filters from the connected
 * database into a database the user names. The window itself is the view of its MergeController
 * member: the controller reads the target path, sets the copy button's state and caption, and can
 * focus or close the window. ShowMergeWindow reuses the window while it is loaded and not
 * unloading, and otherwise creates and loads a new one.
 */
#include "store/windows/Frm1c.h"

#include "ui/formlayout.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qvl::store {

namespace {

// Designed in twips.
constexpr int kWidth = 6585;
constexpr int kHeight = 3030;

const QString kConditions =
    QStringLiteral("Условия выгрузки:\r\n"
                   "-> Данные выгружаются из ТЕКУЩЕЙ подключенной БД В УКАЗАННУЮ пользователем;\r\n"
                   "-> Объем выгружаемых заметок регулируется текущими фильтрами программы.\r\n");

// A function-local static QPointer, which clears itself when the window is deleted, so a stale
// window is never reused.
QPointer<Frm1c>& sharedWindow()
{
    static QPointer<Frm1c> window;
    return window;
}

} // namespace

// The controller gets the window as its view before buildControls runs; the view methods
// dereference P1 and K2, so they work only after the controls exist.
Frm1c::Frm1c(NoteStore& store, MergePorts ports)
    : QvlForm(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m_logic(store, *this, std::move(ports))
{
    setObjectName(QStringLiteral("Frm1c"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(kMergeTitle);
    buildControls();
    ui::SetFixedFrame(this, ui::TwipsSizeToPixels(kWidth, kHeight, this), ui::FixedFrame::WithMinimise);
}

Frm1c::~Frm1c() = default;

void Frm1c::buildControls()
{
    P0 = new ui::NoteEdit(this);
    P0->setObjectName(QStringLiteral("P0"));
    P0->setReadOnly(true);
    P0->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    P0->setPlainText(ui::ToLf(kConditions));
    P0->setAccessibleName(QStringLiteral("Условия выгрузки"));
    ui::PlaceTwips(P0, 60, 60, 6435, 1335);

    P1c = new QLabel(QStringLiteral("БД, в которую будут выгружены данные:"), this);
    P1c->setObjectName(QStringLiteral("P1c"));
    P1c->setTextFormat(Qt::PlainText);
    ui::PlaceTwips(P1c, 60, 1575, 4425, 255);

    P1 = new QLineEdit(this);
    P1->setObjectName(QStringLiteral("P1"));
    ui::PrepareLineBox(P1);
    P1c->setBuddy(P1);
    ui::PlaceTwips(P1, 60, 1860, 4425, 285);

    K1 = new QPushButton(QStringLiteral("Указать БД"), this);
    K1->setObjectName(QStringLiteral("K1"));
    ui::PlaceTwips(K1, 4590, 1830, 1905, 345);

    K2 = new QPushButton(QStringLiteral("Выгрузить данные в указанную БД"), this);
    K2->setObjectName(QStringLiteral("K2"));
    QFont bold = K2->font();
    bold.setBold(true);
    K2->setFont(bold);
    ui::PlaceTwips(K2, 60, 2325, 6435, 495);

    connect(K1, &QPushButton::clicked, this, [this] { m_logic.onChoose(); });
    connect(K2, &QPushButton::clicked, this, [this] { m_logic.onCopy(); });

    // The read-only conditions box comes last in the tab chain, after the controls the user acts
    // on.
    setTabOrder(K1, P1);
    setTabOrder(P1, K2);
    setTabOrder(K2, P0);
}

void Frm1c::formLoad()
{
    applyMainBackColor();
    m_logic.onLoad();
    placeOverPreviousForm();
    // Focus starts on the choose button once loading and placing are done.
    K1->setFocus(Qt::OtherFocusReason);
}

void Frm1c::formActivate()
{
    // The base form's activation handling runs first, then the controller's.
    QvlForm::formActivate();
    m_logic.onActivate();
}

QString Frm1c::targetPath() const
{
    return P1->text();
}

void Frm1c::setTargetPath(const QString& path)
{
    P1->setText(path);
    // The cursor goes to the end so a long path shows its file name.
    P1->setCursorPosition(int(path.size()));
}

void Frm1c::setCopyEnabled(bool enabled)
{
    K2->setEnabled(enabled);
}

void Frm1c::setCopyCaption(const QString& caption)
{
    K2->setText(caption);
}

void Frm1c::takeFocus()
{
    ui::FocusForm(this);
}

void Frm1c::closeWindow()
{
    ui::UnloadForm(this);
}

Frm1c* ShowMergeWindow(NoteStore& store, MergePorts ports)
{
    QPointer<Frm1c>& window = sharedWindow();
    // When a window is reused, the store and ports given to this call are not used.
    if (!window || !window->isLoaded() || window->isUnloading()) {
        window = new Frm1c(store, std::move(ports)); // owns itself; unloading deletes it
        window->load();
    }
    // A reused window is shown and focused just like a new one, bringing it to the front.
    window->show();
    ui::FocusForm(window);
    return window;
}

} // namespace qvl::store

/*
 * Builds and runs the group window: two combo boxes of group names with their labels and two
 * buttons, placed in twips on a fixed frame. Button clicks go straight to the
 * GroupWindowController, which reads and fills the controls back through the view methods here.
 * ShowGroupWindow keeps one window in a static QPointer and builds a new one when the old one is
 * gone, not loaded or unloading. It sets the mode on every call, after showing the window.
 */
#include "store/windows/Frm3.h"

#include "ui/formlayout.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace qvl::store {

namespace {

// Designed in twips.
constexpr int kWidth = 4140;
constexpr int kHeight = 1395;

// The QPointer clears itself when the window is deleted, so a window that unloading destroyed
// reads as null here and ShowGroupWindow builds a fresh one.
QPointer<Frm3>& sharedWindow()
{
    static QPointer<Frm3> window;
    return window;
}

} // namespace

Frm3::Frm3(NoteStore& store, GroupWindowPorts ports)
    : QvlForm(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logic(store, *this, std::move(ports))
{
    setObjectName(QStringLiteral("Frm3"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(QStringLiteral("Переименовать/ удалить группу"));
    buildControls();
    ui::SetFixedFrame(this, ui::TwipsSizeToPixels(kWidth, kHeight, this), ui::FixedFrame::CloseOnly);
}

Frm3::~Frm3() = default;

void Frm3::buildControls()
{
    P1c = ui::NewLabel(QStringLiteral("P1c"), QStringLiteral("Группа:"), this, Qt::AlignRight | Qt::AlignVCenter);
    // The right column starts at 1590 twips and is 2325 wide, ending at 3915 of the 4140-twip
    // width; K1 below ends at the same 3915 (2400 + 1515).
    ui::PlaceTwips(P1c, 30, 150, 1515, 225);
    P1 = ui::NewGroupBox(QStringLiteral("P1"), this);
    P1c->setBuddy(P1);
    ui::PlaceTwips(P1, 1590, 90, 2325, 315);

    P2c = ui::NewLabel(QStringLiteral("P2c"), QStringLiteral("Переименовать в:"), this,
                       Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P2c, 30, 510, 1515, 225);
    P2 = ui::NewGroupBox(QStringLiteral("P2"), this);
    P2c->setBuddy(P2);
    ui::PlaceTwips(P2, 1590, 450, 2325, 315);

    K2 = new QPushButton(QStringLiteral("Переименовать группу"), this);
    K2->setObjectName(QStringLiteral("K2"));
    ui::PlaceTwips(K2, 90, 960, 2175, 315);

    K1 = new QPushButton(QStringLiteral("Удалить группу"), this);
    K1->setObjectName(QStringLiteral("K1"));
    ui::PlaceTwips(K1, 2400, 960, 1515, 315);

    // The buttons only forward to the controller; whatever renaming or deleting does happens
    // there.
    connect(K2, &QPushButton::clicked, this, [this] { m_logic.onRename(); });
    connect(K1, &QPushButton::clicked, this, [this] { m_logic.onDelete(); });

    setTabOrder(P1, P2);
    setTabOrder(P2, K2);
    setTabOrder(K2, K1);
}

void Frm3::setRenameMode()
{
    K1->setEnabled(false);
}

void Frm3::setDeleteMode()
{
    P2->setEnabled(false);
    P2c->setEnabled(false);
    K2->setEnabled(false);
}

void Frm3::formLoad()
{
    applyMainBackColor();
    // P1 takes focus last, after the controller's load step and the placing over the previous
    // form, so typing starts in the group box.
    m_logic.onLoad();
    placeOverPreviousForm();
    P1->setFocus(Qt::OtherFocusReason);
}

void Frm3::formUnload()
{
    m_logic.onUnload();
}

QString Frm3::groupText() const
{
    return P1->currentText();
}

void Frm3::setGroupText(const QString& text)
{
    P1->setCurrentText(text);
}

QString Frm3::newNameText() const
{
    return P2->currentText();
}

void Frm3::setNewNameText(const QString& text)
{
    P2->setCurrentText(text);
}

void Frm3::setGroupItems(const QStringList& groups)
{
    // Both boxes get the same list, each cleared first so that repeated calls replace the items
    // rather than add to them.
    for (QComboBox* box : {P1, P2}) {
        box->clear();
        box->addItems(groups);
    }
}

void Frm3::setGroupLabel(const QString& caption)
{
    P1c->setText(caption);
}

void Frm3::closeWindow()
{
    // The window is hidden before unloading; the unload deletes it (see ShowGroupWindow), which
    // nulls the shared pointer.
    hide();
    ui::UnloadForm(this);
}

Frm3* ShowGroupWindow(NoteStore& store, GroupWindowPorts ports, GroupWindowMode mode)
{
    QPointer<Frm3>& window = sharedWindow();
    // A window in the middle of unloading is not reused; a new one is built and loaded instead.
    // With an existing loaded window the ports passed here go unused.
    if (!window || !window->isLoaded() || window->isUnloading()) {
        window = new Frm3(store, std::move(ports)); // owns itself; unloading deletes it
        window->load();
    }
    window->show();
    ui::FocusForm(window);
    // The mode is applied on every call, also to a window that was already open.
    if (mode == GroupWindowMode::Rename)
        window->setRenameMode();
    else
        window->setDeleteMode();
    return window;
}

} // namespace qvl::store

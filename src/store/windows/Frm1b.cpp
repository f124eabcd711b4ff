/*
 * A fixed-size window with two parts: opening an existing note database and creating a new one.
 * Its buttons and F3's toggle call commands on an OpenCreateDbController. The controller reads and
 * changes the controls only through the nested View adapter, never through the widgets themselves.
 * View keeps a guarded pointer to the window, and run holds shared copies of the view and the
 * controller, so a command that outlives the window finds an inert view instead of freed widgets.
 * Escape and Enter are mapped onto the window's own buttons.
 */
#include "store/windows/Frm1b.h"

#include "ui/formlayout.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qvl::store {

namespace {

// Designed in twips.
constexpr int kWidth = 6045;
// The window's size is kept in twips and turned into pixels at construction with a separate
// twips-per-pixel factor for each axis.
constexpr int kHeight = 3825;

// Light blue (#8080FF) for the headings, grey for the rules.
const QColor kHeadingColour(0x80, 0x80, 0xFF);
// Used as the background fill of Line1, which draws the rule as a solid bar.
const QColor kRuleColour(0x80, 0x80, 0x80);

// Builds a section heading as a plain-text label, so markup in the text is shown literally, with a
// 12-point bold underlined font and the heading colour on WindowText. Placing the label is left to
// the caller.
QLabel* heading(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kHeadingColour);
    label->setPalette(pal);
    return label;
}

} // namespace

// The window as its logic sees it; once the window is gone, it reads as empty and does nothing.
class Frm1b::View : public IOpenCreateDbView
{
public:
    // w is a QPointer, so after Frm1b is deleted it reads as null: every getter then returns false
    // or an empty string, and every setter does nothing.
    explicit View(Frm1b* window) : w(window) {}

    bool rememberOpened() const override { return w && w->F1->isChecked(); }
    bool rememberCreated() const override { return w && w->F2->isChecked(); }
    bool connectCreated() const override { return w && w->F3->isChecked(); }
    QString newPath() const override { return w ? w->P2a->text() : QString(); }
    void setNewPath(const QString& path) override
    {
        if (!w)
            return;
        w->P2a->setText(path);
        // Putting the cursor at the end scrolls the box so the tail of a long path is what shows.
        w->P2a->setCursorPosition(int(path.size()));
    }
    QString newTitle() const override { return w ? w->P2b->text() : QString(); }
    void setNewTitle(const QString& title) override
    {
        if (w)
            w->P2b->setText(title);
    }
    void setRememberCreatedEnabled(bool enabled) override
    {
        if (w)
            w->F2->setEnabled(enabled);
    }
    void takeFocus() override
    {
        if (w)
            ui::FocusForm(w);
    }
    void closeWindow() override
    {
        if (w)
            ui::UnloadForm(w);
    }

private:
    QPointer<Frm1b> w;
};

// m_view is declared before m_logic, so *m_view already exists when the controller is built around
// it.
Frm1b::Frm1b(NoteStore& store, OpenCreateDbPorts ports)
    : QvlForm(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m_view(std::make_shared<View>(this)),
      m_logic(std::make_shared<OpenCreateDbController>(store, *m_view, std::move(ports)))
{
    setObjectName(QStringLiteral("Frm1b"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(QStringLiteral("Форма открытия/ создания новой БД"));
    buildControls();
    setFixedSize(ui::TwipsToPixels(kWidth, ui::TwipsPerPixelX(this)),
                 ui::TwipsToPixels(kHeight, ui::TwipsPerPixelY(this)));
}

Frm1b::~Frm1b() = default;

void Frm1b::buildControls()
{
    Capt1 = heading(QStringLiteral("Открыть существующую БД:"), "Capt1", this);
    ui::PlaceTwips(Capt1, 120, 90, 5805, 345);

    K1 = new QPushButton(QStringLiteral("Указать и открыть БД"), this);
    K1->setObjectName(QStringLiteral("K1"));
    QFont bold = K1->font();
    bold.setBold(true);
    K1->setFont(bold);
    K1->setDefault(true);
    ui::PlaceTwips(K1, 120, 495, 2790, 405);

    F1 = new QCheckBox(QStringLiteral("Запомнить и открывать по-умолчанию"), this);
    F1->setObjectName(QStringLiteral("F1"));
    ui::PlaceTwips(F1, 120, 1005, 5805, 285);

    // With no frame, background filling on and the Window role set grey, the frame draws as a
    // plain grey bar across the full width, 2 pixels high.
    Line1 = new ui::SeparatorLine(QStringLiteral("Line1"), this);
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    QPalette rule = Line1->palette();
    rule.setColor(QPalette::Window, kRuleColour);
    Line1->setPalette(rule);
    Line1->setGeometry(0, ui::TwipsToPixels(1560, ui::TwipsPerPixelY(this)),
                       ui::TwipsToPixels(kWidth, ui::TwipsPerPixelX(this)), 2);

    Capt2 = heading(QStringLiteral("Создать новую БД:"), "Capt2", this);
    ui::PlaceTwips(Capt2, 120, 1650, 5805, 345);

    P2c = new QLabel(QStringLiteral("Путь к БД:"), this);
    P2c->setObjectName(QStringLiteral("P2c"));
    P2c->setTextFormat(Qt::PlainText);
    P2c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P2c, 120, 2070, 2790, 285);
    P2a = new QLineEdit(this);
    P2a->setObjectName(QStringLiteral("P2a"));
    ui::PrepareLineBox(P2a);
    P2c->setBuddy(P2a);
    ui::PlaceTwips(P2a, 2970, 2040, 2955, 330);

    P3c = new QLabel(QStringLiteral("Пользовательское название БД:"), this);
    P3c->setObjectName(QStringLiteral("P3c"));
    P3c->setTextFormat(Qt::PlainText);
    P3c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P3c, 120, 2460, 2790, 285);
    P2b = new QLineEdit(this);
    P2b->setObjectName(QStringLiteral("P2b"));
    ui::PrepareLineBox(P2b);
    P3c->setBuddy(P2b);
    ui::PlaceTwips(P2b, 2970, 2430, 2955, 330);

    K2 = new QPushButton(QStringLiteral("Создать указанную БД"), this);
    K2->setObjectName(QStringLiteral("K2"));
    ui::PlaceTwips(K2, 120, 3405, 2790, 375);

    F3 = new QCheckBox(QStringLiteral("Подключить созданную БД"), this);
    F3->setObjectName(QStringLiteral("F3"));
    // F3 starts checked before its toggled signal is connected below, so this initial state does
    // not run onF3Click.
    F3->setChecked(true);
    ui::PlaceTwips(F3, 120, 2850, 5805, 255);

    F2 = new QCheckBox(QStringLiteral("Запомнить и открывать по-умолчанию"), this);
    F2->setObjectName(QStringLiteral("F2"));
    // Indented under F3, which it depends on.
    ui::PlaceTwips(F2, 360, 3105, 5565, 255);

    K0 = new QPushButton(QStringLiteral("Закрыть"), this);
    K0->setObjectName(QStringLiteral("K0"));
    ui::PlaceTwips(K0, 4725, 3405, 1200, 375);

    // K1, K2 and F3 go through run to the controller, while K0 unloads the window directly without
    // involving the logic.
    connect(K1, &QPushButton::clicked, this, [this] { run(&OpenCreateDbController::onOpen); });
    connect(K2, &QPushButton::clicked, this, [this] { run(&OpenCreateDbController::onCreate); });
    connect(K0, &QPushButton::clicked, this, [this] { ui::UnloadForm(this); });
    // toggled fires on every change of state, by the user or by code, once this connection exists.
    connect(F3, &QCheckBox::toggled, this, [this] { run(&OpenCreateDbController::onF3Click); });

    // The tab chain follows the layout from top to bottom: K1, F1, P2a, P2b, F3, F2, K2, K0.
    setTabOrder(K1, F1);
    setTabOrder(F1, P2a);
    setTabOrder(P2a, P2b);
    setTabOrder(P2b, F3);
    setTabOrder(F3, F2);
    setTabOrder(F2, K2);
    setTabOrder(K2, K0);
}

// The local shared_ptr copies keep the view and the controller alive until the command returns,
// even if the window is deleted during it; the View then sees a null window.
void Frm1b::run(void (OpenCreateDbController::*command)())
{
    const std::shared_ptr<View> view = m_view;
    const std::shared_ptr<OpenCreateDbController> logic = m_logic;
    (logic.get()->*command)();
}

void Frm1b::formLoad()
{
    applyMainBackColor({F1, F2, F3});
    // The controller's onLoad runs after the check boxes are coloured and before the window is
    // placed over the previous form.
    m_logic->onLoad();
    placeOverPreviousForm();
}

void Frm1b::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape acts exactly as pressing the close button.
        K0->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused button, or else the default one.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            K1->click();
        return;
    default:
        // Every other key gets the base form's handling.
        QvlForm::keyPressEvent(event);
    }
}

} // namespace qvl::store

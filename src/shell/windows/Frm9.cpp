/*
 * Builds the fixed-size settings window (nine check boxes, two line edits, three buttons) and
 * hands its events to SettingsWindowLogic, which reads and writes the widgets only through the
 * View adapter. Parts bundles the settings context, the main-window access, the View and the logic
 * behind a shared pointer. run copies that pointer, so the logic outlives the window for the
 * length of a command. showSettingsWindow brings forward a window that is already open, or
 * creates, loads and shows a new one. formLoad and formUnload bracket the logic's load and unload
 * calls.
 */
#include "shell/windows/Frm9.h"

#include "shell/appcontext.h"
#include "shell/settings_mainwindow.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "ui/filedialog.h"
#include "ui/formlayout.h"
#include "ui/formregistry.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qvl::shell {

namespace {

// The client area, in twips.
constexpr int kWidth = 6030;
constexpr int kHeight = 4290;

struct BoxDef
{
    const char* name;
    QString caption;
    int top;
};

} // namespace

// The window as its logic sees it; once the window is gone, it reads as empty and does nothing.
class Frm9::View : public ISettingsWindowView
{
public:
    explicit View(Frm9* window) : w(window) {}

    // An index outside 0..8 reads as unticked, and setTicked ignores it; the index is the position
    // in m_boxes, which follows the F0-F8 table in buildControls.
    bool isTicked(int box) const override { return w && box >= 0 && box < 9 && w->m_boxes[size_t(box)]->isChecked(); }
    void setTicked(int box, bool ticked) override
    {
        if (w && box >= 0 && box < 9)
            w->m_boxes[size_t(box)]->setChecked(ticked);
    }
    QString groupName() const override { return w ? w->F3p->text() : QString(); }
    void setGroupName(const QString& text) override
    {
        if (w)
            w->F3p->setText(text);
    }
    QString databasePath() const override { return w ? w->F4p->text() : QString(); }
    void setDatabasePath(const QString& text) override
    {
        if (w)
            w->F4p->setText(text);
    }
    void focusApply() override
    {
        if (w)
            w->K1->setFocus();
    }

private:
    // QPointer goes null when the Frm9 is destroyed, which is what turns every accessor into a
    // no-op or an empty value.
    QPointer<Frm9> w;
};

struct Frm9::Parts
{
    // Members initialize in declaration order, and logic is built from ctx, main and view, so it
    // must stay declared after them.
    Parts(AppContext& app, Frm9* window)
        : ctx(app.settingsContext()), main(app.mainWindow()), view(window), logic(ctx, main, app.store().state(), view)
    {
        // The lambda captures app by reference, so the AppContext must outlive this logic.
        logic.chooseDatabaseFile = [&app](const QString& initial, const QString& title) {
            return ui::ChooseDatabaseFile(initial, title, app.store().services().programFolder());
        };
    }

    SettingsContext ctx;
    Frm1SettingsWindow main;
    View view;
    SettingsWindowLogic logic;
};

Frm9::Frm9(AppContext& app)
    : QvlForm(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m_parts(std::make_shared<Parts>(app, this))
{
    setObjectName(QStringLiteral("Frm9"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(QStringLiteral("Настройки программы"));
    buildControls();
    // Width and height are converted separately, each with its own axis's twips-per-pixel of this
    // widget.
    setFixedSize(ui::TwipsToPixels(kWidth, ui::TwipsPerPixelX(this)),
                 ui::TwipsToPixels(kHeight, ui::TwipsPerPixelY(this)));
}

Frm9::~Frm9() = default;

Frm9* Frm9::showSettingsWindow(AppContext& app)
{
    // The lookup matches the object name set in the constructor; qobject_cast yields null for a
    // form of another type, and a new window is then built.
    if (auto* open = qobject_cast<Frm9*>(ui::FindForm(QStringLiteral("Frm9")))) {
        ui::FocusForm(open);
        return open;
    }
    auto* window = new Frm9(app); // owns itself; unloading deletes it
    window->load();
    window->show();
    return window;
}

void Frm9::buildControls()
{
    // Tops are in twips; the larger steps after F3 (1110 to 1740) and after F4 (1740 to 2370)
    // leave room for the line edits placed at 1380 and 2010.
    const BoxDef boxes[] = {
        {"F0", QStringLiteral("Сохранять/ восстанавливать настройки"), 90},
        {"F1", QStringLiteral("Восстанавливать размеры окна программы"), 510},
        {"F2", QStringLiteral("Восстанавливать местоположение окна программы"), 810},
        {"F3", QStringLiteral("Восстанавливать пользовательское наименование группы"), 1110},
        {"F4", QStringLiteral("Подключать указанную ниже базу данных"), 1740},
        {"F5", QStringLiteral("Сохранять/ восстанавливать действие кнопки \"Моя команда\""), 2370},
        {"F6", QStringLiteral("Сохранять/ восстанавливать текущий язык ввода (Англ/ Рус/ другие)"), 2670},
        {"F7", kFontsCaption, 2970},
        {"F8", QStringLiteral("Активизировать расширенный режим работы"), 3270},
    };
    // The loop runs over m_boxes, so the table must hold exactly nine entries.
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        auto* box = new QCheckBox(boxes[i].caption, this);
        box->setObjectName(QLatin1String(boxes[i].name));
        ui::PlaceTwips(box, 90, boxes[i].top, 5835, 255);
        m_boxes[size_t(i)] = box;
    }

    F3p = new QLineEdit(this);
    F3p->setObjectName(QStringLiteral("F3p"));
    F3p->setAccessibleName(QStringLiteral("Пользовательское наименование группы"));
    ui::PrepareLineBox(F3p);
    ui::PlaceTwips(F3p, 360, 1380, 4305, 285);

    F4p = new QLineEdit(this);
    F4p->setObjectName(QStringLiteral("F4p"));
    F4p->setAccessibleName(QStringLiteral("Файл базы данных"));
    F4p->setAlignment(Qt::AlignRight);
    ui::PrepareLineBox(F4p);
    ui::PlaceTwips(F4p, 360, 2010, 4305, 285);

    F4k = new QPushButton(QStringLiteral("SelectDB"), this);
    F4k->setObjectName(QStringLiteral("F4k"));
    ui::PlaceTwips(F4k, 4710, 2010, 1215, 285);

    Line1 = new ui::SeparatorLine(QStringLiteral("Line1"), this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    ui::PlaceTwips(Line1, 90, 3705, 5865, 60);

    K2 = new QPushButton(QStringLiteral("Восстановить настройки"), this);
    K2->setObjectName(QStringLiteral("K2"));
    ui::PlaceTwips(K2, 120, 3840, 2325, 345);

    K1 = new QPushButton(QStringLiteral("ПРИМЕНИТЬ"), this);
    K1->setObjectName(QStringLiteral("K1"));
    QFont bold = K1->font();
    bold.setBold(true);
    K1->setFont(bold);
    ui::PlaceTwips(K1, 3600, 3840, 2325, 345);

    QCheckBox* F0 = m_boxes[row::Master];
    // The handlers follow every change of state (toggled, not clicked): a box set by code, as
    // showing the saved values does, runs them too.
    connect(F0, &QCheckBox::toggled, this, [F0](bool on) { F0->setProperty("settingsSaved", on); });
    // Because this is connected to toggled, showing a saved value in the box also runs onF7Click.
    connect(m_boxes[row::Fonts], &QCheckBox::toggled, this, [this] { run(&SettingsWindowLogic::onF7Click); });
    // After the file dialog, focus is handed back to the last form.
    connect(F4k, &QPushButton::clicked, this, [this] {
        run(&SettingsWindowLogic::onSelectDatabase);
        ui::FocusLastForm();
    });
    connect(K2, &QPushButton::clicked, this, [this] { run(&SettingsWindowLogic::onRestoreDefaults); });
    connect(K1, &QPushButton::clicked, this, [this] {
        // applySettings may destroy the window; the guarded pointer keeps UnloadForm from being
        // called on a deleted object.
        QPointer<Frm9> self = this;
        run(&SettingsWindowLogic::applySettings);
        if (self)
            ui::UnloadForm(self);
    });
}

void Frm9::run(void (SettingsWindowLogic::*command)())
{
    // Only this local copy keeps Parts alive if the window is deleted during the command; calling
    // through m_parts alone would free the logic mid-call.
    const std::shared_ptr<Parts> parts = m_parts;
    (parts->logic.*command)();
}

void Frm9::formLoad()
{
    applyMainBackColor({m_boxes.begin(), m_boxes.end()});
    // The logic is told when loading starts and when it ends, and the window is positioned over
    // the previous form in between.
    m_parts->logic.onLoadStart();
    placeOverPreviousForm();
    m_parts->logic.onLoadEnd();
}

void Frm9::formUnload()
{
    // The window is hidden before onUnload runs, and the call goes through run so that Parts
    // survive the window's deletion.
    hide();
    run(&SettingsWindowLogic::onUnload);
}

} // namespace qvl::shell

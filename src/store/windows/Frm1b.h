#pragma once

#include "store/controllers/opencreatedb.h"
#include "ui/form.h"

#include <memory>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvl::store {

// "Форма открытия/ создания новой БД": opens an existing note database or creates a new one. A new
// window on every call; several can be open at once. The logic is OpenCreateDbController's.
class Frm1b : public ui::QvlForm
{
    Q_OBJECT
public:
    Frm1b(NoteStore& store, OpenCreateDbPorts ports);
    ~Frm1b() override;

protected:
    void formLoad() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    // Runs a command of the logic. The logic and its view outlive the window for the length of the
    // command: a modal dialog inside it can see the window closed (the program ending).
    void run(void (OpenCreateDbController::*command)());

    class View;
    std::shared_ptr<View> m_view;
    std::shared_ptr<OpenCreateDbController> m_logic;

    QLabel* Capt1 = nullptr;
    QPushButton* K1 = nullptr;
    QCheckBox* F1 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Capt2 = nullptr;
    QLabel* P2c = nullptr;
    QLineEdit* P2a = nullptr;
    QLabel* P3c = nullptr;
    QLineEdit* P2b = nullptr;
    QPushButton* K2 = nullptr;
    QCheckBox* F2 = nullptr;
    QCheckBox* F3 = nullptr;
    QPushButton* K0 = nullptr;
};

} // namespace qvl::store

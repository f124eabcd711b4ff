#pragma once

#include "crypto/cryptports.h"

#include <QPointer>
#include <QWidget>

// The commands' ports over real windows: a text box through the text-box layer, and the
// encryption window found by name.
namespace qvl::crypto {

// A text box (the main window's P4) through the text-box layer. Once the box is gone it reads as
// empty and writes nothing.
class NoteBoxPort final : public INoteBox
{
public:
    explicit NoteBoxPort(QWidget* box) : box_(box) {}

    NoteSelection noteSelection() const override;
    QString selectedText() const override;
    void replaceSelection(const QString& text) override;
    void replaceAllText(const QString& text) override;
    void setLargeText(const QString& text) override;
    void selectRange(int start, int length) override;
    void selectAllText() override;
    void focus() override;

private:
    QPointer<QWidget> box_;
};

// The loaded "Frm4", whatever created it.
class LoadedEncryptionWindow final : public IEncryptionWindow
{
public:
    bool isLoaded() const override;
    void lockElements(bool bLock) override;
};

} // namespace qvl::crypto

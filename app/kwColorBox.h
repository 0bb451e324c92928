#pragma once
// A colour combo box of the settings panels: the standard, extended and system colours of the
// toolkit, plus an entry for any other colour that is selected or picked.
#include <QComboBox>

#include "notify/GtNotify.h"

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* Parent = nullptr);

    TColor Selected() const;
    // Selects Value, adding a "Custom" entry for a colour not in the list.
    void SetSelected(TColor Value);

signals:
    // The user (or SetSelected) chose another colour.
    void ColorChanged(TColor Value);

private:
    int AddColor(const QString& Caption, TColor Value);
    void IndexChanged(int Index);
    int FLastIndex = -1;
};

/*
 * Fills a combo box with named colours, each item keeping its value as an int in the user data,
 * and ends it with an entry that opens the colour dialog. SetSelected and the dialog both look a
 * colour up by value, add an item if it is missing and make it current. IndexChanged reacts to a
 * new index, keeps the last real colour in FLastIndex and emits ColorChanged.
 */
#include "app/kwColorBox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "chart/GtCanvas.h"
#include "chart/GtTypes.h"

namespace {

// The item that opens the colour dialog carries no colour.
constexpr int PickRole = Qt::UserRole + 1;

QIcon Swatch(TColor Value) {
    QPixmap pm(16, 12);
    pm.fill(ColorToQColor(Value));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // The outline reaches one pixel beyond the given size, so 15 by 11 just fits the 16 by 12
    // pixmap.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

} // namespace

TColorBox::TColorBox(QWidget* Parent) : QComboBox(Parent) {
    static const struct {
        const char* Caption;
        TColor Value;
    } Colors[] = {
        {"Black", clBlack},
        {"Maroon", clMaroon},
        {"Green", clGreen},
        {"Olive", clOlive},
        {"Navy", clNavy},
        {"Purple", clPurple},
        {"Teal", clTeal},
        {"Gray", clGray},
        {"Silver", clSilver},
        {"Red", clRed},
        {"Lime", clLime},
        {"Yellow", clYellow},
        {"Blue", clBlue},
        {"Fuchsia", clFuchsia},
        {"Aqua", clAqua},
        {"White", clWhite},
        {"Money Green", 0xC0DCC0},
        {"Sky Blue", 0xF0CAA6},
        {"Cream", 0xF0FBFF},
        {"Medium Gray", 0xA4A0A0},
        {"Window", clWindow},
        {"Window Text", clWindowText},
        {"Button Face", clBtnFace},
        {"Highlight", clHighlight},
        {"Info Background", clInfoBk},
        {"Info Text", clInfoText},
    };
    for (const auto& c : Colors)
        AddColor(QString::fromLatin1(c.Caption), c.Value);
    addItem(tr("Other..."));
    setItemData(count() - 1, true, PickRole);
    setMaxVisibleItems(16);
    // Connected after the filling, because the first item added to an empty box becomes current
    // and would already run IndexChanged.
    connect(this, &QComboBox::currentIndexChanged, this, &TColorBox::IndexChanged);
}

int TColorBox::AddColor(const QString& Caption, TColor Value) {
    // Custom colours go before the "Other..." entry.
    int at = count();
    if (at > 0 && itemData(at - 1, PickRole).toBool())
        --at;
    insertItem(at, Swatch(Value), Caption, QVariant::fromValue<int>(Value));
    return at;
}

TColor TColorBox::Selected() const {
    const QVariant v = currentData();
    // Without a current item, or on the dialog entry, there is no data and black is returned.
    return v.isValid() ? static_cast<TColor>(v.toInt()) : clBlack;
}

void TColorBox::SetSelected(TColor Value) {
    int i = findData(QVariant::fromValue<int>(Value));
    if (i < 0)
        i = AddColor(tr("Custom"), Value);
    setCurrentIndex(i);
}

void TColorBox::IndexChanged(int Index) {
    if (Index < 0)
        return;
    if (itemData(Index, PickRole).toBool()) {
        const QColor start = FLastIndex >= 0 ? ColorToQColor(static_cast<TColor>(itemData(FLastIndex).toInt()))
                                             : QColor(Qt::black);
        const QColor picked = QColorDialog::getColor(start, this);
        // Keeps setCurrentIndex from running this method again. The blocker ends with this branch,
        // so ColorChanged below still goes out, once.
        QSignalBlocker block(this);
        if (!picked.isValid()) {
            setCurrentIndex(FLastIndex);
            return;
        }
        // TColor has red in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
        const TColor value = static_cast<TColor>(picked.red() | (picked.green() << 8) | (picked.blue() << 16));
        int i = findData(QVariant::fromValue<int>(value));
        if (i < 0)
            i = AddColor(tr("Custom"), value);
        setCurrentIndex(i);
        Index = i;
    }
    FLastIndex = Index;
    emit ColorChanged(Selected());
}

// The main window's printing and picture exports: File > Print..., Print Preview... and the
// PDF, SVG and PNG exports, all through the plan drawing of print/.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>

#include <algorithm>
#include <iterator>

#include "app/uMain.h"
#include "print/GtExport.h"
#include "rtl/DateUtils.h"

namespace {

// Gathers a page or picture setup from the user and hands it, with the live chart, to the drawing
// code that prints, previews or writes a PDF, SVG or PNG. Each command starts from the stored
// setup, lets Dialogs.PrintOptions edit it and stores it once accepted; the printer dialog,
// preview or file name comes after that, so cancelling there still keeps the new setup.
// CreatePrintCommands has to run first, with the File and Export menus already built, because it
// hooks into both and supplies the default options dialog.
const char* const Papers[] = {"A4", "A3", "Letter", "Legal"};

// Where the dialog offers the paper of this page-size id; -1 where it does not.
int PaperIndex(int Id) {
    for (int i = 0; i < static_cast<int>(std::size(Papers)); ++i) {
        int id = 0;
        // A name that GtPaperByName does not resolve is passed over, so the initial 0 in id can
        // never count as a match.
        if (GtPaperByName(Papers[i], id) && id == Id)
            return i;
    }
    return -1;
}

// Only the calendar day survives; the time of day in Value is dropped, and FromQDate cannot bring
// it back.
QDate ToQDate(TDateTime Value) {
    int y = 0, m = 0, d = 0;
    kwg::DecodeDate(Value, y, m, d);
    return QDate(y, m, d);
}

TDateTime FromQDate(const QDate& Value) { return kwg::EncodeDate(Value.year(), Value.month(), Value.day()); }

} // namespace

void TfmMain::CreatePrintCommands() {
    actPrint = MenuCommand("actPrint", tr("&Print..."), QKeySequence::Print, &TfmMain::PrintExecute);
    actPrintPreview = MenuCommand("actPrintPreview", tr("Print Pre&view..."), QKeySequence(), &TfmMain::PrintPreviewExecute);
    actExportPdf = MenuCommand("actExportPdf", tr("&PDF (.pdf)..."), QKeySequence(), &TfmMain::ExportPdfExecute);
    actExportSvg = MenuCommand("actExportSvg", tr("&SVG (.svg)..."), QKeySequence(), &TfmMain::ExportSvgExecute);
    actExportPng = MenuCommand("actExportPng", tr("P&NG (.png)..."), QKeySequence(), &TfmMain::ExportPngExecute);
    // The pictures join the project formats in File > Export; printing sits above it.
    FExportMenu->addSeparator();
    FExportMenu->addAction(actExportPdf);
    FExportMenu->addAction(actExportSvg);
    FExportMenu->addAction(actExportPng);
    // Each insert lands directly before the Export entry, so the calls run in menu order: Print
    // Preview, Print, separator, Export.
    mnuFile->insertAction(FExportMenu->menuAction(), actPrintPreview);
    mnuFile->insertAction(FExportMenu->menuAction(), actPrint);
    mnuFile->insertSeparator(FExportMenu->menuAction());
    // A handler installed earlier is kept. ChoosePrintOptions calls this hook without testing it,
    // so it must be set by the time a command runs.
    if (!Dialogs.PrintOptions)
        Dialogs.PrintOptions = [this](TGtPrintChoice& Choice, bool Pages) { return AskPrintOptions(Choice, Pages); };
}

// Null when no settings provider is installed; loading then yields the defaults and storing does
// nothing. The caller owns the result.
std::unique_ptr<QSettings> TfmMain::OpenSettings() const { return Dialogs.Settings ? Dialogs.Settings() : nullptr; }

// The page setup the user chose last time, kept between runs.
TGtPrintChoice TfmMain::StoredPrintChoice() const {
    TGtPrintChoice c;
    const std::unique_ptr<QSettings> s = OpenSettings();
    if (!s)
        return c;
    // A paper the dialog does not offer (a settings file edited by hand) gives the default.
    bool number = false;
    const int paper = s->value(QStringLiteral("Print/Paper"), c.Paper).toInt(&number);
    if (number && PaperIndex(paper) >= 0)
        c.Paper = paper;
    c.Landscape = s->value(QStringLiteral("Print/Landscape"), c.Landscape).toBool();
    // Same limits as the dialog's spin box: a stored 5000 becomes 1000 and -3 becomes 0. Text that
    // is no number also reads as 0, the natural size.
    c.Options.PagesWide = std::clamp(s->value(QStringLiteral("Print/PagesWide"), 0).toInt(), 0, 1000);
    c.Options.Table = s->value(QStringLiteral("Print/Table"), true).toBool();
    return c;
}

// The date range and the scale are not kept, so each command starts with their defaults from
// TGtPrintChoice.
void TfmMain::StorePrintChoice(const TGtPrintChoice& Choice) const {
    const std::unique_ptr<QSettings> s = OpenSettings();
    if (!s)
        return;
    s->setValue(QStringLiteral("Print/Paper"), Choice.Paper);
    s->setValue(QStringLiteral("Print/Landscape"), Choice.Landscape);
    s->setValue(QStringLiteral("Print/PagesWide"), Choice.Options.PagesWide);
    s->setValue(QStringLiteral("Print/Table"), Choice.Options.Table);
}

// Choice fills the fields and is written back only after OK, so a cancelled dialog leaves it
// untouched. The widgets are children of the local dialog and go with it.
bool TfmMain::AskPrintOptions(TGtPrintChoice& Choice, bool Pages) {
    QDialog dialog(this);
    dialog.setWindowTitle(Pages ? tr("Page Setup") : tr("Export"));
    auto* form = new QFormLayout(&dialog);
    auto* paper = new QComboBox(&dialog);
    auto* orientation = new QComboBox(&dialog);
    auto* wide = new QSpinBox(&dialog);
    auto* table = new QCheckBox(tr("With the task &table"), &dialog);
    auto* whole = new QCheckBox(tr("The &whole plan"), &dialog);
    auto* from = new QDateEdit(&dialog);
    auto* to = new QDateEdit(&dialog);
    auto* scale = new QDoubleSpinBox(&dialog);
    for (const char* p : Papers)
        paper->addItem(QString::fromLatin1(p));
    // A paper missing from the list gives -1, which is raised to 0 and selects A4.
    paper->setCurrentIndex(std::max(0, PaperIndex(Choice.Paper)));
    orientation->addItems({tr("Landscape"), tr("Portrait")});
    orientation->setCurrentIndex(Choice.Landscape ? 0 : 1);
    wide->setRange(0, 1000);
    wide->setSpecialValueText(tr("natural size"));
    wide->setValue(Choice.Options.PagesWide);
    table->setChecked(Choice.Options.Table);
    // Ticked only when neither end is limited. With just one end set, the other field shows the
    // project's date, and OK then limits both.
    whole->setChecked(!Choice.Options.HasFrom && !Choice.Options.HasTo);
    for (QDateEdit* e : {from, to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // Without a positive project start the chart's own start date is used. A finish that is not
    // later than the start is replaced by it, so both fields then show the same day.
    const TDateTime start = FkwGantt1->ProjectStartDate() > 0 ? FkwGantt1->ProjectStartDate() : FkwGantt1->StartDate();
    const TDateTime finish = FkwGantt1->ProjectFinishDate() > start ? FkwGantt1->ProjectFinishDate() : start;
    from->setDate(ToQDate(Choice.Options.HasFrom ? Choice.Options.From : start));
    to->setDate(ToQDate(Choice.Options.HasTo ? Choice.Options.To : finish));
    scale->setRange(0.5, 8);
    scale->setSingleStep(0.5);
    scale->setValue(Choice.Options.Scale);
    // Only the fields that apply: pages have paper, pictures a scale.
    if (Pages) {
        form->addRow(tr("&Paper:"), paper);
        form->addRow(tr("&Orientation:"), orientation);
        form->addRow(tr("Fit to pages &across:"), wide);
        // The unused fields are still children of the dialog; outside the form layout they would
        // appear on top of it unless hidden.
        scale->hide();
    } else {
        form->addRow(tr("&Scale (PNG):"), scale);
        for (QWidget* w : std::initializer_list<QWidget*>{paper, orientation, wide})
            w->hide();
    }
    form->addRow(table);
    form->addRow(whole);
    form->addRow(tr("&From:"), from);
    form->addRow(tr("T&o:"), to);
    auto update = [=] {
        from->setEnabled(!whole->isChecked());
        to->setEnabled(!whole->isChecked());
    };
    connect(whole, &QCheckBox::toggled, &dialog, update);
    // The toggled signal fires only on a change, so the initial state of the date fields is set by
    // hand.
    update();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Checked before accept, so a reversed range keeps the dialog open for correction. Equal
        // dates pass.
        if (!whole->isChecked() && to->date() < from->date()) {
            Dialogs.ShowError(tr("The end of the range lies before its start."));
            return;
        }
        dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Hidden fields are read back as well. They still hold what Choice supplied, so a picture
    // export does not disturb a listed paper, the orientation or the page count.
    GtPaperByName(Papers[paper->currentIndex()], Choice.Paper);
    Choice.Landscape = orientation->currentIndex() == 0;
    Choice.Options.PagesWide = wide->value();
    Choice.Options.Table = table->isChecked();
    Choice.Options.HasFrom = Choice.Options.HasTo = !whole->isChecked();
    // The dates are written even for the whole plan; HasFrom and HasTo tell whether they count.
    Choice.Options.From = FromQDate(from->date());
    Choice.Options.To = FromQDate(to->date());
    Choice.Options.Scale = scale->value();
    return true;
}

// Whatever the caller put in Choice is overwritten by the stored setup first.
bool TfmMain::ChoosePrintOptions(TGtPrintChoice& Choice, bool Pages) {
    Choice = StoredPrintChoice();
    if (!Dialogs.PrintOptions(Choice, Pages))
        return false;
    StorePrintChoice(Choice);
    return true;
}

// Choice.Paper holds a QPageSize id, hence the plain cast. The margins are 10 mm on each side.
void TfmMain::PreparePrinter(QPrinter& Printer, const TGtPrintChoice& Choice) {
    Printer.setPageLayout(QPageLayout(QPageSize(static_cast<QPageSize::PageSizeId>(Choice.Paper)),
                                      Choice.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    Printer.setDocName(windowTitle());
}

int TfmMain::PrintOn(QPrinter& Printer, const TGtExportOptions& Options) {
    return GtPaintPages(Printer, *FkwGantt1, Options);
}

void TfmMain::PrintExecute() {
    TGtPrintChoice choice;
    if (!ChoosePrintOptions(choice, true))
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Done before the print dialog opens, so that it starts from the chosen layout. Changes made
    // there affect this printer object, not the stored setup.
    PreparePrinter(printer, choice);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintOn(printer, choice.Options);
}

void TfmMain::PrintPreviewExecute() {
    TGtPrintChoice choice;
    if (!ChoosePrintOptions(choice, true))
        return;
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, choice);
    QPrintPreviewDialog preview(&printer, this);
    // The preview's own page setup (paper, orientation) applies to the next drawing.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &choice](QPrinter* P) { Guard([&] { PrintOn(*P, choice.Options); }); });
    // Blocks until the preview closes, which keeps choice alive for the paint handler that holds
    // it by reference.
    preview.exec();
}

// Kind picks the writer and also forms the file filter: "svg" gives "SVG (*.svg)" with suffix
// "svg". Anything other than "pdf" or "svg" is written as PNG.
void TfmMain::ExportPicture(const char* Kind) {
    TGtPrintChoice choice;
    // A PDF has pages, so its dialog offers paper and orientation; the other kinds get the scale
    // field instead.
    const bool pdf = std::string(Kind) == "pdf";
    if (!ChoosePrintOptions(choice, pdf))
        return;
    const QString suffix = QString::fromLatin1(Kind);
    const QString name = Dialogs.ExportFileName(suffix.toUpper() + QStringLiteral(" (*.") + suffix + QLatin1Char(')'), suffix);
    if (name.isEmpty())
        return;
    const std::string file = name.toStdString();
    if (pdf)
        GtExportPdf(*FkwGantt1, choice.Options, file, choice.Paper, choice.Landscape);
    else if (suffix == QLatin1String("svg"))
        GtExportSvg(*FkwGantt1, choice.Options, file);
    else
        GtExportPng(*FkwGantt1, choice.Options, file);
    // Reached only when the writer returned normally; an exception skips the message. It
    // disappears after five seconds.
    statusBar()->showMessage(tr("Exported %1").arg(name), 5000);
}

void TfmMain::ExportPdfExecute() { ExportPicture("pdf"); }
void TfmMain::ExportSvgExecute() { ExportPicture("svg"); }
void TfmMain::ExportPngExecute() { ExportPicture("png"); }

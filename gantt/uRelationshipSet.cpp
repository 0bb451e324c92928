/*
 * Lets the user change or delete one dependency in a modal dialog. The owner calls SetGantt, then
 * LoadRelationship, then exec; the link itself changes only when Set or Delete is clicked. Both
 * wrap their work in an undo step on the chart's model.
 */
#include "gantt/uRelationshipSet.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>

#include "chart/GtCanvas.h"
#include "gantt/GtChart.h"
#include "model/GtModels.h"
#include "ui_uRelationshipSet.h"

TfmRelationshipSet::TfmRelationshipSet(QWidget* AOwner)
    : QDialog(AOwner), FUi(std::make_unique<Ui::fmRelationshipSet>()) {
    FUi->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(FUi->btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    connect(FUi->btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(FUi->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog is centred in the part of the primary screen that taskbars and docks leave free.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfmRelationshipSet::~TfmRelationshipSet() = default;

QSpinBox* TfmRelationshipSet::UpDown1() const { return FUi->edtInterval; }

void TfmRelationshipSet::LoadRelationship(TGtRelationShip* aRelationship) {
    FRelationship = aRelationship;
    if (!aRelationship)
        return;
    // A link may lack either end; its field is then left blank.
    FUi->txFrom->setText(aRelationship->Predecessor() ? ToQString(aRelationship->Predecessor()->Text()) : QString());
    FUi->txTo->setText(aRelationship->Successor() ? ToQString(aRelationship->Successor()->Text()) : QString());
    // The enum value is used as the index, so the box's entries must stay in the order of
    // TGtTaskDependency; btnSetClick relies on the same order.
    FUi->cbxDependType->setCurrentIndex(static_cast<int>(aRelationship->DependType()));
    FUi->edtInterval->setValue(aRelationship->Interval());
}

void TfmRelationshipSet::btnSetClick() {
    if (!FRelationship) {
        reject();
        return;
    }
    // The step lives until the method ends, so it spans both changes below.
    TGtUndoStep step(FGantt ? FGantt->Model() : nullptr, "Edit Dependency");
    // The kind box takes typed text; a text that names no kind keeps the stored kind.
    const int kind = FUi->cbxDependType->findText(FUi->cbxDependType->currentText());
    // findText gives -1 when nothing matches, and the range test drops that.
    if (kind >= ndSS && kind <= ndFF)
        FRelationship->SetDependType(static_cast<TGtTaskDependency>(kind));
    // Takes over digits still being typed before the value is read.
    FUi->edtInterval->interpretText();
    FRelationship->SetInterval(FUi->edtInterval->value());
    accept();
}

void TfmRelationshipSet::btnDeleteClick() {
    TGtCustomModel* model = FGantt ? FGantt->Model() : nullptr;
    if (!FRelationship || !model) {
        reject();
        return;
    }
    TGtRelationShip* relationship = FRelationship;
    // Cleared before the deletion, so that the dialog never holds a pointer to a deleted link.
    FRelationship = nullptr;
    TGtUndoStep step(model, "Delete Dependency");
    model->DeleteRelationship(relationship);
    accept();
}

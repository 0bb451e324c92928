#pragma once
// The relationship dialog: changes the kind and the lag of one dependency, or deletes it.
#include <QDialog>

#include <memory>

class QSpinBox;
class TCustomGantt;
class TGtRelationShip;

namespace Ui {
class fmRelationshipSet;
}

class TfmRelationshipSet : public QDialog {
public:
    explicit TfmRelationshipSet(QWidget* AOwner = nullptr);
    ~TfmRelationshipSet() override;

    void SetGantt(TCustomGantt* aGantt) { FGantt = aGantt; }
    TCustomGantt* Gantt() const { return FGantt; }
    TGtRelationShip* Relationship() const { return FRelationship; }
    void LoadRelationship(TGtRelationShip* aRelationship);

    void btnSetClick();
    void btnDeleteClick();

    const Ui::fmRelationshipSet& Form() const { return *FUi; }
    // The interval's edit and its up-down are one spin box here.
    QSpinBox* UpDown1() const;

private:
    std::unique_ptr<Ui::fmRelationshipSet> FUi;
    TCustomGantt* FGantt = nullptr;
    TGtRelationShip* FRelationship = nullptr;
};

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

#include <QString>
#include <vector>

namespace engine { class Element; }

// Up to eight equal items in two centred rows over a background panel that fits around them:
// 1–4 items in one row, 5–6 as 3 + rest, 7–8 as 4 + rest. Users put their items (all of one
// size) into Row1()/Row2(), show or hide them and call UpdateGrid(); the grid also updates
// itself each time it becomes visible.
//
// Layout of the root: the background hangs from the root's top centre and grows downwards;
// row 1 sits in its first band, row 2 in the second.
class CustomGridLayout : public engine::Behaviour {
public:
    // Builds an empty grid under `parent` (active), its root named `name`. `itemSize` only
    // places the rows until items exist; afterwards the first item's size rules.
    static CustomGridLayout* Create(engine::Element* parent, const QString& name = QStringLiteral("CustomGridLayout"),
                                    engine::Vector2 itemSize = {240, 240});

    void UpdateGrid();

    engine::Element* Row1() const { return _horizontalLayoutGroup1; }
    engine::Element* Row2() const { return _horizontalLayoutGroup2; }
    // The panel's height for one row of items (two rows are twice this).
    double RowBandHeight() const;

    engine::Element* _horizontalLayoutGroup1 = nullptr;
    engine::Element* _horizontalLayoutGroup2 = nullptr;
    // Held weakly: an item destroyed by its screen drops out at the next update.
    std::vector<engine::WeakRef<engine::Element>> items;
    int activeItemCount = 0;
    std::vector<engine::Element*> activeItemsList;
    engine::Element* rectImageBG = nullptr;
    double marginLeft = 50;
    double marginRight = 50;
    double marginTop = 50;
    double marginBottom = 50;
    double spacingX = 20;

protected:
    void OnEnable() override;

private:
    void CollectItems();
    void PlaceRows(engine::Vector2 itemSize);
    engine::Vector2 ItemSize() const;

    engine::Vector2 _designItemSize{240, 240};
};

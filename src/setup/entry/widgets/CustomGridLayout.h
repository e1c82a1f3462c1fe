#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

#include <QString>
#include <array>
#include <vector>

namespace engine { class Element; }

// Equal items in up to three centred rows over a background panel that fits around them. The
// rows share the items as evenly as they can, the upper rows taking the odd ones: with up to
// `maxColumns` (4) in a row, 1–4 items make one row, 5–6 are 3 + rest, 7–8 are 4 + rest, 9 are
// 3 + 3 + 3, 10–12 are 4 + rest split over two rows. Users put their items (all of one size)
// into Row1(), show or hide them and call UpdateGrid(); the grid also updates itself each time
// it becomes visible.
//
// Layout of the root: the background hangs from the root's top centre and grows downwards;
// row k sits in the k-th band.
class CustomGridLayout : public engine::Behaviour {
public:
    static constexpr int MAX_ROWS = 3;

    // Builds an empty grid under `parent` (active), its root named `name`. `itemSize` only
    // places the rows until items exist; afterwards the first item's size rules.
    static CustomGridLayout* Create(engine::Element* parent, const QString& name = QStringLiteral("CustomGridLayout"),
                                    engine::Vector2 itemSize = {240, 240});

    void UpdateGrid();

    engine::Element* Row1() const { return _rows[0]; }
    engine::Element* Row2() const { return _rows[1]; }
    engine::Element* Row3() const { return _rows[2]; }
    // The panel's height for one row of items (two rows are twice this).
    double RowBandHeight() const;
    // The most items the grid lays out: more than this and UpdateGrid moves nothing.
    int Capacity() const { return maxColumns * MAX_ROWS; }
    // Rows and the items of each row for `count` visible items (within the capacity).
    int RowsFor(int count) const;
    int ItemsInRow(int count, int row) const;
    // The background's size for `count` visible items, as UpdateGrid would make it; lets a
    // screen fit its card to the grid before the grid is shown.
    engine::Vector2 BackgroundSizeFor(int count) const;

    engine::Element* _horizontalLayoutGroup1 = nullptr;
    engine::Element* _horizontalLayoutGroup2 = nullptr;
    engine::Element* _horizontalLayoutGroup3 = nullptr;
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
    int maxColumns = 4;

protected:
    void OnEnable() override;

private:
    void CollectItems();
    void PlaceRows(engine::Vector2 itemSize);
    engine::Vector2 ItemSize() const;

    std::array<engine::Element*, MAX_ROWS> _rows{};
    engine::Vector2 _designItemSize{240, 240};
};

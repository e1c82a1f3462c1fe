#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace engine {
class Element;
class Engine;
class InputField;
} // namespace engine

namespace automation {

// What automation reads off the element tree, in the terms the protocol uses: paths of names,
// virtual screen pixels with the origin at the top-left, "visible" as the renderer would draw it.
class ElementQuery {
public:
    explicit ElementQuery(engine::Engine& engine) : _engine(engine) {}

    // "LobbyView/btnContinue": each name is the first element of that name anywhere below the
    // previous match (depth first, sibling order); "" and "/" are the whole screen (the canvas).
    // On failure answers null and says which step found nothing.
    engine::Element* Resolve(const std::string& path, std::string* error) const;

    // Active in hierarchy, not faded out (the renderer's opacity cut-off), with an area, on the
    // screen and inside every clipping mask above it.
    bool IsVisible(const engine::Element* element) const;
    // Bounds of the element's (possibly rotated) rect on the screen.
    QRectF ScreenRect(const engine::Element* element) const;
    // The text the element shows: an input field's content, its own Text, or the first Text of
    // its active subtree; nullopt when it has none.
    std::optional<QString> TextOf(const engine::Element* element) const;
    // An input field's placeholder text, when the element is (or holds) one and it has one.
    std::optional<QString> PlaceholderOf(const engine::Element* element) const;
    // Whether a tap on it would reach something that takes it: the nearest click handler on it
    // or above it is enabled, a selectable there is interactable, and raycasts reach it.
    bool IsInteractable(const engine::Element* element) const;
    // The input field on the element, or the first one in its subtree.
    engine::InputField* InputFieldOf(const engine::Element* element) const;

    // Where a tap on the element lands, or why it cannot: not visible, centre off the screen,
    // nothing there takes a press, or another element is on top (the topmost raycast target at
    // the centre is neither the element, nor inside it, nor one of its ancestors).
    struct TapPoint {
        QPointF point;
        engine::Element* hit = nullptr;
    };
    std::variant<TapPoint, std::string> TapPointOf(engine::Element* element, const std::string& path) const;

    // Whether any visible Text (or input field) holds `needle`.
    bool AnyVisibleTextContains(const QString& needle) const;

    nlohmann::json Find(const engine::Element* element) const;
    nlohmann::json Tree(const engine::Element* element) const;

    // "/" for the canvas, else the element's names from the view down.
    static std::string PathOf(const engine::Element* element);
    static nlohmann::json RectJson(const QRectF& rect);

private:
    bool TextsContain(const engine::Element* element, const QString& needle) const;

    engine::Engine& _engine;
};

} // namespace automation

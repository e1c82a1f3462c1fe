#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace engine { class Element; }

// The room's web link as a QR code (ink on a white card with its quiet zone) and "Scan to join"
// under it, for the host to hold up to the others' cameras. The link is the one the server
// sent for the room ("joinLink": its LAN address), else one made from the socket server.
class RoomQrCode : public engine::Behaviour {
public:
    static constexpr double CAPTION_HEIGHT = 70;
    // Modules of white around the code, as the QR standard asks.
    static constexpr int QUIET_ZONE = 4;

    // A code of `size` × `size` units, its caption below it (the element is that much taller).
    static RoomQrCode* Create(engine::Element* parent, const QString& name, double size);

    // Shows the link of room `pin`; an empty or unusable PIN hides the code.
    void ShowRoom(const std::string& pin);
    // What the code says now (empty: nothing shown).
    const std::string& Link() const { return _link; }

    // The link of room `pin` as the screens show it.
    static std::string LinkFor(const std::string& pin);
    // `text` as a QR code in SVG, one unit per module, quiet zone included; empty when it
    // cannot be encoded.
    static QByteArray Svg(const std::string& text);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build(double size);
    void SetLink(const std::string& link);

    std::string _pin;
    std::string _link;
    engine::SubscriptionList _subscriptions;
    engine::Element* imgQrCode = nullptr;
    engine::Element* txtQrHint = nullptr;
};

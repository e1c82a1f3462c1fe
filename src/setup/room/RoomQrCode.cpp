/*
 * Turns a room PIN into a scannable picture. ShowRoom checks the PIN and gets its link from
 * LinkFor, SetLink has Svg encode it and puts the result on the image, and an empty result at any
 * step hides both code and caption. While the component is enabled, a link announced for the same
 * PIN runs ShowRoom again, so the code follows the server.
 */
#include "setup/room/RoomQrCode.h"

#include "app/core/AppSettings.h"
#include "app/core/CustomLog.h"
#include "app/core/JoinLink.h"
#include "app/language/LocalizedText.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "net/dispatch/SocketHandlerManager.h"

#include <qrencode.h>

#include <memory>

using namespace engine;

namespace {
constexpr const char* TAG = "[RoomQrCode] ";
constexpr const char* TERM_HINT = "QR_HINT";
} // namespace

RoomQrCode* RoomQrCode::Create(Element* parent, const QString& name, double size) {
    Element* root = parent->AddChild(name);
    root->SetSizeDelta({size, size + CAPTION_HEIGHT});
    auto* view = root->AddComponent<RoomQrCode>();
    view->Build(size);
    return view;
}

void RoomQrCode::Build(double size) {
    Element* root = GetElement();
    imgQrCode = root->AddChild(QStringLiteral("imgQrCode"));
    imgQrCode->Place({0.5, 1}, {0, 0}, {size, size});
    auto* image = imgQrCode->AddComponent<Image>();
    image->SetRaycastTarget(false);
    image->SetPreserveAspect(true);

    txtQrHint = design::UiKit::Label(root, QStringLiteral("txtQrHint"), QString(), design::type::body,
                                     design::inkOnDark);
    txtQrHint->Place({0.5, 0}, {0, 0}, {size * 1.6, CAPTION_HEIGHT});
    auto* text = txtQrHint->GetComponent<Text>();
    text->SetWrap(false);
    text->SetMinFontSize(design::type::caption);
    text->SetRaycastTarget(false);
    LocalizedText::Attach(txtQrHint, TERM_HINT);
    // Both stay hidden until SetLink has a code to show.
    imgQrCode->SetActive(false);
    txtQrHint->SetActive(false);
}

// The server's link may come after ShowRoom has already shown a locally made one; this replaces
// it. Links for other PINs are ignored, and none are received while the component is disabled.
void RoomQrCode::OnEnable() {
    _subscriptions += SocketHandlerManager::OnRoomLink.Subscribe([this](const std::string& pin, const std::string&) {
        if (pin == _pin) ShowRoom(pin);
    });
}

void RoomQrCode::OnDisable() { _subscriptions.Clear(); }

// The socket's link counts only if it belongs to this very PIN, so one kept from another room is
// not used. With no socket instance or a different PIN, the link is made from the socket URL in
// the settings.
std::string RoomQrCode::LinkFor(const std::string& pin) {
    if (const SocketHandlerManager* socket = SocketHandlerManager::Instance; socket && socket->RoomLinkPin() == pin)
        return socket->RoomLinkUrl();
    return JoinLink::WebLink(pin, AppSettings::Current().socketUrl);
}

void RoomQrCode::ShowRoom(const std::string& pin) {
    _pin = pin;
    SetLink(JoinLink::IsValidPin(pin) ? LinkFor(pin) : std::string());
}

void RoomQrCode::SetLink(const std::string& link) {
    const QByteArray svg = link.empty() ? QByteArray() : Svg(link);
    // Two cases end here: no link, which is normal and silent, and a link that could not be
    // encoded, which is logged. Clearing _link makes Link() report that nothing is shown.
    if (svg.isEmpty()) {
        if (!link.empty()) CustomLog::LogWarning(TAG, "the room link does not fit a QR code");
        _link.clear();
        imgQrCode->SetActive(false);
        txtQrHint->SetActive(false);
        return;
    }
    // The same link already on show keeps its sprite.
    if (link == _link && imgQrCode->ActiveSelf()) return;
    _link = link;
    imgQrCode->GetComponent<Image>()->SetSprite(Sprite::FromSvgData(svg, QStringLiteral("qr:") + QString::fromStdString(link)));
    imgQrCode->SetActive(true);
    txtQrHint->SetActive(true);
}

QByteArray RoomQrCode::Svg(const std::string& text) {
    // Medium error correction: it still reads with a fingerprint or a glare on the screen.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                   QRcode_free);
    // libqrencode returns null when it cannot encode, for example when the text is empty or too
    // long.
    if (!code || code->width <= 0) return {};
    const int width = code->width;
    // The quiet zone is on both sides: a code 25 modules wide gives 25 + 2 * 4 = 33.
    const int side = width + 2 * QUIET_ZONE;
    QByteArray path;
    path.reserve(width * width * 4);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bit 0 of each byte is the module's colour (1: dark).
            if (!(code->data[y * width + x] & 1)) continue;
            // Runs of dark modules in a row as one rectangle.
            int run = 1;
            while (x + run < width && (code->data[y * width + x + run] & 1)) ++run;
            // Each run is a closed rectangle one unit high: three dark modules from x = 0, y = 0
            // become "M4 4h3v1h-3z", that is right 3, down 1, back 3, close.
            path += "M" + QByteArray::number(x + QUIET_ZONE) + " " + QByteArray::number(y + QUIET_ZONE) + "h" +
                    QByteArray::number(run) + "v1h-" + QByteArray::number(run) + "z";
            // The loop's own ++x adds the last step: a run of 3 from x = 0 sets x to 2, and the
            // scan goes on at 3.
            x += run - 1;
        }
    }
    const QByteArray s = QByteArray::number(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s + "\" width=\"" + s +
           "\" height=\"" + s + "\" shape-rendering=\"crispEdges\"><rect width=\"" + s + "\" height=\"" + s +
           "\" rx=\"2\" fill=\"#FFFFFF\"/><path fill=\"" + design::ink.name().toLatin1() + "\" d=\"" + path +
           "\"/></svg>";
}

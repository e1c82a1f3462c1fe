/*
 * Shows a picture that can be dragged and zoomed behind a fixed selection and returns the part
 * under it as a new square image. Open stores the picture, settings and callback; Pan and SetZoom
 * then change _offset and _zoom and go through Apply, which limits the offset and places both
 * copies of the picture. Confirm and Cancel end in Answer, which runs the callback. Selection
 * turns the same offset and zoom back into picture pixels for CropNow, so the cut matches what is
 * on screen.
 */
#include "setup/entry/ImageCropper.h"

#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Sprite.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
constexpr const char* TAG = "[ImageCropper] ";
}

// OnEnable uses the two buttons that Build creates, so the root is made inactive before the
// component goes on, and Open activates it later.
ImageCropper* ImageCropper::Create(Element* parent) {
    Element* root = parent->AddChild(QStringLiteral("ImageCropper"));
    root->Stretch();
    root->SetActive(false);
    auto* cropper = root->AddComponent<ImageCropper>();
    cropper->Build();
    return cropper;
}

void ImageCropper::Build() {
    Element* root = GetElement();
    auto* veil = root->AddComponent<Image>();
    veil->SetColor(design::ink);

    // The area takes the drags; the backdrop shows the whole picture dimmed, the selection
    // shows the part that will be kept.
    rectCropArea = root->AddChild(QStringLiteral("rectCropArea"));
    rectCropArea->SetSizeDelta({SELECTION_SIZE + 2 * design::margin, SELECTION_SIZE + 2 * design::margin});
    rectCropArea->SetAnchoredPosition({0, 80});
    auto* area = rectCropArea->AddComponent<Image>();
    area->SetColor(QColor(0, 0, 0, 0));

    imgCropBackdrop = rectCropArea->AddChild(QStringLiteral("imgCropBackdrop"));
    auto* backdrop = imgCropBackdrop->AddComponent<Image>();
    backdrop->SetColor(QColor(255, 255, 255, 90));
    // The images inside the area opt out of raycasts so that they do not catch the pointer before
    // the area does.
    backdrop->SetRaycastTarget(false);

    rectSelection = rectCropArea->AddChild(QStringLiteral("rectSelection"));
    rectSelection->SetSizeDelta({SELECTION_SIZE, SELECTION_SIZE});
    auto* mask = rectSelection->AddComponent<Image>();
    mask->SetShape(ImageShape::Circle);
    mask->SetRaycastTarget(false);
    // The shape only clips imgCropPicture and is not drawn itself. Open switches it between circle
    // and rectangle.
    rectSelection->AddComponent<SoftMask>()->SetShowMaskGraphic(false);
    imgCropPicture = rectSelection->AddChild(QStringLiteral("imgCropPicture"));
    imgCropPicture->AddComponent<Image>()->SetRaycastTarget(false);

    Element* ring = rectCropArea->AddChild(QStringLiteral("imgSelectionRing"));
    ring->SetSizeDelta({SELECTION_SIZE, SELECTION_SIZE});
    auto* r = ring->AddComponent<Image>();
    r->SetShape(ImageShape::Circle);
    r->SetColor(QColor(0, 0, 0, 0));
    r->SetOutline(design::avatarRing, design::inkOnDark);
    r->SetRaycastTarget(false);

    // Title and buttons over the picture, which may reach under them.
    Element* frame = design::UiKit::SafeFrame(root, QStringLiteral("rectCropFrame"));
    Element* title = design::UiKit::Title(frame, QStringLiteral("txtCropTitle"), QString());
    title->SetAnchors({0, 1}, {1, 1});
    title->SetPivot({0.5, 1});
    // Clear of the language control in the top corner.
    title->SetSizeDelta({-2 * (144 + 2 * design::unit), 240});
    title->SetAnchoredPosition({0, -80});
    LocalizedText::Attach(title, "UPLOAD_TITLE");

    btnCropCancel = design::UiKit::MakeButton(frame, QStringLiteral("btnCropCancel"), QString(), design::GhostButton());
    btnCropCancel->SetAnchors({0, 0}, {0.5, 0});
    btnCropCancel->SetPivot({0.5, 0});
    // Each button spans half the frame less two units and is shifted one unit outwards. In a frame
    // 1000 wide with a unit of 10, Close covers 0 to 480 and Done 520 to 1000.
    btnCropCancel->SetSizeDelta({-design::unit * 2, design::buttonHeight});
    btnCropCancel->SetAnchoredPosition({-design::unit, 0});
    LocalizedText::Attach(btnCropCancel->Find(u"txtLabel"), "Close");

    btnCropConfirm = design::UiKit::MakeButton(frame, QStringLiteral("btnCropConfirm"), QString());
    btnCropConfirm->SetAnchors({0.5, 0}, {1, 0});
    btnCropConfirm->SetPivot({0.5, 0});
    btnCropConfirm->SetSizeDelta({-design::unit * 2, design::buttonHeight});
    btnCropConfirm->SetAnchoredPosition({design::unit, 0});
    LocalizedText::Attach(btnCropConfirm->Find(u"txtLabel"), "BTN_DONE");
}

void ImageCropper::OnEnable() {
    _subscriptions += btnCropConfirm->GetComponent<Button>()->OnClick.Subscribe([this] { Confirm(); });
    _subscriptions += btnCropCancel->GetComponent<Button>()->OnClick.Subscribe([this] { Cancel(); });
}

void ImageCropper::OnDisable() { _subscriptions.Clear(); }

bool ImageCropper::IsOpen() const { return GetElement()->ActiveSelf() && static_cast<bool>(_done); }

void ImageCropper::Open(const QImage& image, const Settings& settings, Done done) {
    // The earlier request must be answered before the new values are stored, because Answer
    // empties _image and _done.
    if (_done) Answer(false);
    _image = image;
    _settings = settings;
    _done = std::move(done);
    _offset = {0, 0};
    _zoom = 1;
    imgCropPicture->GetComponent<Image>()->SetSprite(Sprite::FromImage(image));
    imgCropBackdrop->GetComponent<Image>()->SetSprite(Sprite::FromImage(image));
    rectSelection->GetComponent<Image>()->SetShape(settings.ovalSelection ? ImageShape::Circle : ImageShape::Rect);
    Apply();
    GetElement()->SetAsLastSibling();
    GetElement()->SetActive(true);
}

void ImageCropper::Confirm() {
    if (!_done) return;
    Answer(true);
}

void ImageCropper::Cancel() {
    if (!_done) return;
    Answer(false);
}

// The callback is moved out and _done cleared before it runs, so it is called once and may itself
// call Open. The crop is taken while _image is still set, and the view is hidden first so that a
// reopening from the callback stays visible.
void ImageCropper::Answer(bool result) {
    Done done = std::move(_done);
    _done = nullptr;
    const QImage cropped = result ? CropNow() : QImage();
    const QImage original = _image;
    _image = QImage();
    GetElement()->SetActive(false);
    if (done) done(result, original, cropped);
}

double ImageCropper::BaseScale() const {
    if (_image.isNull()) return 1;
    const double shorter = std::min(_image.width(), _image.height());
    // Auto zoom covers the selection with the picture; without it the whole picture fits in.
    const double longer = std::max(_image.width(), _image.height());
    return SELECTION_SIZE / (_settings.autoZoom ? shorter : longer);
}

// Every change of offset or zoom has to end here. A 2000 x 1000 picture at scale 0.96 is shown
// 1920 x 960, so it can move 480 units either way in x and not at all in y. A side shorter than
// the selection gets a limit of 0 and stays centred.
void ImageCropper::Apply() {
    const double scale = BaseScale() * _zoom;
    const Vector2 shown{_image.width() * scale, _image.height() * scale};
    // Keep the selection covered where the picture allows it.
    const double maxX = std::max(0.0, (shown.x - SELECTION_SIZE) / 2);
    const double maxY = std::max(0.0, (shown.y - SELECTION_SIZE) / 2);
    _offset.x = std::clamp(_offset.x, -maxX, maxX);
    _offset.y = std::clamp(_offset.y, -maxY, maxY);
    // Both copies get the same size and position, so the bright part lines up with the dimmed
    // picture around it.
    for (Element* e : {imgCropPicture, imgCropBackdrop}) {
        e->SetSizeDelta(shown);
        e->SetAnchoredPosition(_offset);
    }
}

void ImageCropper::Pan(Vector2 delta) {
    _offset = {_offset.x + delta.x, _offset.y + delta.y};
    Apply();
}

// Zooming out shrinks the room to pan, so Apply has to clamp the offset again.
void ImageCropper::SetZoom(double zoom) {
    _zoom = std::clamp(zoom, 1.0, MAX_ZOOM);
    Apply();
}

// Each scroll unit multiplies the zoom by 1.1, so two units up give 1.21 and two down return to 1,
// unless a limit was hit on the way.
void ImageCropper::OnScroll(const PointerEventData& event) { SetZoom(_zoom * std::pow(1.1, event.scrollDelta)); }

QRectF ImageCropper::Selection() const {
    if (_image.isNull()) return {};
    const double scale = BaseScale() * _zoom;
    const double side = SELECTION_SIZE / scale;
    // Canvas y points up, picture y down.
    const double cx = _image.width() / 2.0 - _offset.x / scale;
    // Moving the picture right brings its left part under the selection, hence the minus in x. At
    // scale 0.96 an offset of 480 on a picture 2000 wide gives cx = 1000 - 500 = 500, so the 1000
    // pixel selection starts at x = 0.
    const double cy = _image.height() / 2.0 + _offset.y / scale;
    return {cx - side / 2, cy - side / 2, side, side};
}

// The result keeps the picture's own resolution rather than the canvas size: at scale 0.96 the
// side is 1000 pixels, at zoom 2 it is 500. With a null picture the result is null, even when the
// player confirms.
QImage ImageCropper::CropNow() const {
    if (_image.isNull()) return {};
    const QRectF sel = Selection();
    const int side = std::max(1, int(std::lround(sel.width())));
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled first; this colour remains outside the
    // oval, where the clip stops the drawing.
    out.fill(_settings.transparentBackground ? Qt::transparent : Qt::black);
    // Image processing on a picture, not drawing of the UI.
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (_settings.ovalSelection) {
        QPainterPath oval;
        oval.addEllipse(QRectF(0, 0, side, side));
        painter.setClipPath(oval);
    }
    painter.drawImage(QRectF(0, 0, side, side), _image, sel);
    painter.end();
    CustomLog::Log(TAG, "cropped " + std::to_string(side) + " px");
    return out;
}

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "engine/render/Sprite.h"

#include <QImage>
#include <string>

namespace engine {
class Element;
class Image;
class InputField;
} // namespace engine
namespace platform { enum class Permission; }
class ImageCropper;

// Where the player gives a name and a picture, then creates a room or joins one. Entry phase:
// picture, name, Continue. Choice phase (after a valid Continue): Join and Create. Either one
// puts the player in the roster, opens the socket connection and moves on (level choice or
// the PIN screen). Every way out of a room ends here again, which closes the connection.
class EnterPlayerView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[EnterPlayerView] ";
    static inline EnterPlayerView* Instance = nullptr;

    // Positions of the animation table (anchored y inside the safe area; the picture and the
    // name hang from the top, the buttons stand on the bottom).
    static constexpr double UPLOAD_IMAGE_Y = -483, INPUT_NAME_Y = -1903, CONTINUE_Y = 130;
    static constexpr double UPLOAD_IMAGE_CHOICE_Y = -168, INPUT_NAME_CHOICE_Y = -1320;
    static constexpr double JOIN_Y = 528, CREATE_Y = 63;
    static constexpr double START_OFFSET = 500; // entry moves start at 500 − screen height
    static constexpr double ENTRY_SECONDS = 0.75, CHOICE_SECONDS = 0.5, CREATE_SECONDS = 0.25;
    static constexpr double LOGO_DELAY = 0.15, TEXTS_DELAY = 0.15;
    static constexpr double PICTURE_SIZE = 560;

    // Builds the screen under `canvas` in a root named "EnterPlayerView", hidden.
    static EnterPlayerView* Create(engine::Element* canvas);
    ~EnterPlayerView() override;

    // ---- Bound to controls -------------------------------------------------------------------
    void OnPlayerInputSubmit();
    void OnInputFieldDeselect();
    void OnUploadImageClick();
    void UploadImagePopupVisible(bool value);
    void OnUploadGalleryClick();
    void OnUploadCameraClick();
    void OnCreateButtonClicked();
    void OnJoinButtonClick();

    // ---- Internal steps (public for tests) ---------------------------------------------------
    void AddPlayerAndConnectToSocket();
    // The one name rule of Continue, Create and Join: a blank name gets its popup, a name of
    // the wrong length nothing; true when the name may go to the room.
    bool CheckName();
    void ShowCreateButton();
    bool SetImageIfValid(const std::string& path, engine::Image* image);
    bool CaptureImageIfValid(const std::string& path);
    void ShowAskFilePermissionPopupIfNeeded(platform::Permission permission);
    void ShowAskCameraPermissionPopupIfNeeded(platform::Permission permission);
    void DoUploadProfileImage(const std::string& imagePath, const QImage& texture);

    // ---- State (tests, automation) -----------------------------------------------------------
    const std::string& ProfileImagePath() const { return _profileImagePath; }
    bool IsChoicePhase() const;
    static bool IsValidName(const QString& name);
    // The name as it goes to the room: the field's text without white space around it.
    QString EnteredName() const;
    ImageCropper* Cropper() const { return _cropper; }

    // Design-time parts, named as their elements.
    engine::Element* rectLogo = nullptr;
    engine::Element* uploadPopup = nullptr;
    engine::Element* txtInformation = nullptr;
    engine::Element* txtJoinGame = nullptr;
    engine::Element* txtOR = nullptr;
    engine::Element* rectUploadImage = nullptr;
    engine::Element* rectInputName = nullptr;
    engine::Element* rectJoinButton = nullptr;
    engine::Element* rectCreateButton = nullptr;
    engine::Element* rectContinueBtn = nullptr;
    engine::Element* txtPhotoHint = nullptr;
    engine::Element* btnUploadGallery = nullptr;
    engine::Element* btnUploadCamera = nullptr;
    engine::Sprite spriteProfileImagePlaceholder;
    engine::InputField* inputPlayerName = nullptr;
    engine::Image* imgPlayerProfile = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildUploadPopup(engine::Element* root);
    engine::Routine LogoStep();
    engine::Routine TextsStep();
    engine::Routine CropStep(QImage picture);
    engine::Routine JoinFromLink();
    void PlayEntryAnimations();
    void PlayChoiceAnimations();
    void SetContinueInteractable(bool value);
    void ShowPlaceholder();
    void ShowPicture(const QImage& picture);
    void OnCropped(bool result, const QImage& cropped);
    void ShowPermissionPopup(const char* title, platform::Permission permission);
    bool IsInternetReachable() const;
    std::string OwnPlayerID() const;
    double CanvasHeight() const;

    std::string _profileImagePath;
    ImageCropper* _cropper = nullptr;
    engine::SubscriptionList _subscriptions;
    // Bumped on every hide: answers of pickers and uploads started on an earlier visit still
    // land (the picture is the player's), but their routines do not.
    unsigned _visit = 0;
};

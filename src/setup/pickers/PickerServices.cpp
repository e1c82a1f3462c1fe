/*
 * Picks the service at each call: one set in the struct wins, otherwise ViewManager's instance.
 * Navigation may return null.
 */
#include "setup/pickers/PickerServices.h"

#include "app/navigation/ViewManager.h"

void PickerServices::LanguageSelectorVisible(bool value, bool animate) const {
    if (languageSelectorVisible) languageSelectorVisible(value, animate);
    else if (ViewManager::Instance) ViewManager::Instance->LanguageSelectorVisible(value, animate);
}

INavigation* PickerServices::Navigation() const { return navigation ? navigation : ViewManager::Instance; }

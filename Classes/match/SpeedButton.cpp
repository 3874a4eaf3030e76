/*
 * Hands the button's held state to the controls layer, found two parents up through the menu.
 */
#include "match/SpeedButton.h"

#include "engine/ui/Menu.h"
#include "match/ControllerLayer.h"

void SpeedButton::speed_or_not(bool on) {
    auto* menu = dynamic_cast<eng::Menu*>(getParent());
    if (!menu) return;
    auto* controls = dynamic_cast<ControllerLayer*>(menu->getParent());
    if (!controls) return;
    controls->boost(on);
}

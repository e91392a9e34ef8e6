// IDI_APP_ICON ICON "icons/app-*.png"
#include "platform/winapi/icon.h"
#include "res/app_icon_images.h"
#include "res/resource.h"

namespace {

const bool kRegistered = winapi::RegisterIconResource(
    IDI_APP_ICON, {std::begin(app_icon::kImages), std::end(app_icon::kImages)});

}  // namespace

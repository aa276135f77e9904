// The whole window system of the platform layer in one include.
#pragma once

#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

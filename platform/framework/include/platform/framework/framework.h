// The application framework: strings and values, objects with run-time
// classes, windows as objects with message maps; controls, menus, dialogs,
// file dialogs and drag and drop.
#pragma once

#include "platform/framework/fw_array.h"
#include "platform/framework/fw_controls.h"
#include "platform/framework/fw_dc.h"
#include "platform/framework/fw_dialog.h"
#include "platform/framework/fw_exception.h"
#include "platform/framework/fw_file_dialog.h"
#include "platform/framework/fw_gdi_object.h"
#include "platform/framework/fw_geometry.h"
#include "platform/framework/fw_menu.h"
#include "platform/framework/fw_message_map.h"
#include "platform/framework/fw_module_state.h"
#include "platform/framework/fw_object.h"
#include "platform/framework/fw_ole_control.h"
#include "platform/framework/fw_ole_drag.h"
#include "platform/framework/fw_string.h"
#include "platform/framework/fw_sync.h"
#include "platform/framework/fw_time.h"
#include "platform/framework/fw_types.h"
#include "platform/framework/fw_window.h"

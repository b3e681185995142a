#pragma once

// The client API: its records with their free routines, its text routines and the
// accounting of the blocks it hands out.

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivcalls_access.h"
#include "platform/kivapi/kivcalls_command.h"
#include "platform/kivapi/kivcalls_container.h"
#include "platform/kivapi/kivcalls_currency.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivcalls_view.h"
#include "platform/kivapi/kivcalls_session.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/kivapi/kivcalls_objvalue.h"
#include "platform/kivapi/kivrec_action.h"
#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_group.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/kivapi/kivtext.h"

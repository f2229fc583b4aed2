#pragma once

// Every panel kind of the editor window.
#include "editor/base_component.h"
#include "editor/adsr_component.h"
#include "editor/filter_component.h"
#include "editor/oscillator_component.h"
#include "editor/lfo_component.h"
#include "editor/modulation_matrix_component.h"
#include "editor/delay_component.h"
#include "editor/master_gain_component.h"
#include "editor/info_component.h"

// The instances of the shared records.
#include "common/records.h"

OptionFlags opt;
StringState strs;
IntegerState nums;

#include "messagequeue.h"

#include "world/props/qwModelHandler.h"

qwModelHandler::~qwModelHandler() = default;

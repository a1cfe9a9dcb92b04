#pragma once
// The front-end loader with forks: a folding loader whose arm carries a fork. Scripts cannot move
// its arm or fork. Made by the vehicle factory under "FrontEndLoaderFork".

#include <string>

#include "vehicles/wheeled/FrontEndLoader.h"

class FrontEndLoaderFork : public FrontEndLoader
{
public:
    static const qwTypeRecord& TypeRecord();

    FrontEndLoaderFork();

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;
};

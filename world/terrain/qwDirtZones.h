#pragma once
// The rectangles a jobsite's script gives its terrain: dig zones to be dug to a target depth and
// dump zones where dirt should go. The terrain owns them for its lifetime; none is ever removed.
// Corners are ordered per axis (x0 <= x1, z0 <= z1), in metres.

class qwDigZone
{
public:
    qwDigZone(float x0, float z0, float x1, float z1, float depth) : x0(x0), z0(z0), x1(x1), z1(z1), depth(depth) {}
    virtual ~qwDigZone() = default;

    float x0, z0, x1, z1;
    float depth; // the target depth of the dig in metres
};

class qwDumpZone
{
public:
    qwDumpZone(float x0, float z0, float x1, float z1) : x0(x0), z0(z0), x1(x1), z1(z1) {}
    virtual ~qwDumpZone() = default;

    float x0, z0, x1, z1;
};

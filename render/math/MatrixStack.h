#pragma once
// The stack of world matrices that the scene update walks: each object pushes, multiplies its
// local matrix onto the top, and pops when its children are done.

#include <vector>

#include "render/math/Matrix.h"

namespace math {

class MatrixStack
{
public:
    MatrixStack();

    void LoadIdentity();
    void LoadMatrix(const Matrix& m);
    // Duplicates the top.
    void Push();
    // Removes the top; the last matrix is never removed (returns false then).
    bool Pop();
    const Matrix& Top() const { return stack_.back(); }
    // top = top x m (m applied after the current top).
    void MultMatrix(const Matrix& m);
    // top = m x top (m applied in the top's local frame, before it).
    void MultMatrixLocal(const Matrix& m);
    std::size_t Depth() const { return stack_.size(); }

private:
    std::vector<Matrix> stack_;
};

} // namespace math

#pragma once

// The product's test helpers live in tarvesh::dunmeresaucebuscomp::test_support, the generic ones
// in tarvesh::test_support. Inside the product's namespace the name test_support means the
// former, so the generic helpers are made reachable through it as well: a test then finds both
// by the same qualified names, whichever helper headers its neighbours in a batch include.
namespace tarvesh::test_support
{
}

namespace tarvesh::dunmeresaucebuscomp::test_support
{
using namespace tarvesh::test_support;
}

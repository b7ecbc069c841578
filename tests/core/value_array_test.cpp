/*
 * Tests MY_TArrayAsVector, a growable array whose capacity, count and delta are checked directly.
 * Add appends and, when full, grows the storage by delta. Resize and Reallocate change the
 * capacity, keeping or dropping the elements, and operator[] reaches any slot below capacity
 * without changing count. quickSortArray orders only the elements in use. Growth is checked for a
 * number type, std::string and my_string, and the sort is checked with a Phase struct ordered by
 * decreasing counter. The sanitizer option set at the top lets the out-of-memory test see
 * std::bad_alloc.
 */
#include "core/value_array.h"

#include "core/my_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

// The out-of-memory test needs allocations that fail instead of stopping the
// sanitizer.
extern "C" const char* __asan_default_options()
{
    // Lets the address sanitizer return null from a too-large allocation, so a failed Reallocate
    // can surface as std::bad_alloc instead of ending the run.
    return "allocator_may_return_null=1";
}

namespace {

// A phase state of the Gibbs sampler: sorted by decreasing counter.
struct Phase {
    int phaseCount = 0;
    int id = 0;
};
// Orders phases by decreasing phaseCount; equal counters compare false both ways, so which one
// ends first is left to the sort, and the sort test checks it through the id in front.
bool value_sorts_before(const Phase& a, const Phase& b)
{
    return a.phaseCount > b.phaseCount;
}

TEST(ValueArray, DefaultHoldsElevenAndTheTwelfthAddGrowsToTwentyOne)
{
    MY_TArrayAsVector<double> a;
    EXPECT_EQ(a.capacity, 11);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.delta, 10);
    for (int k = 0; k < 11; ++k)
        a.Add(k * 0.5);
    EXPECT_EQ(a.capacity, 11);
    a.Add(5.5);
    EXPECT_EQ(a.capacity, 21);
    EXPECT_EQ(a.count, 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(a[k], k * 0.5);
}

template <class T>
void check_growth(long upper, long delta, int adds, int capacity, T (*make)(int))
{
    SCOPED_TRACE(::testing::Message() << "u=" << upper << " d=" << delta << " adds=" << adds);
    MY_TArrayAsVector<T> a(upper, delta);
    // Capacity starts at upper+1 slots, clamped at 0, so upper -1 gives an array with no slots.
    EXPECT_EQ(a.capacity, std::max<long>(upper + 1, 0));
    for (int k = 0; k < adds; ++k)
        a.Add(make(k));
    EXPECT_EQ(a.capacity, capacity);
    ASSERT_EQ(a.count, adds);
    for (int k = 0; k < adds; ++k)
        EXPECT_EQ(a[k], make(k));
}

TEST(ValueArray, GrowsByDeltaForNumbersAndClassElements)
{
    auto num = [](int k) { return long(k * 3); };
    auto text = [](int k) { return std::string(k + 1, char('a' + k)); };
    struct Case {
        long upper, delta;
        int adds, capacity;
    };
    // For upper -1 and delta 2 the array starts empty and grows from 0 to 2 at the first add and
    // from 2 to 4 at the third; with delta 0 it still grows by one, from 1 to 2 to 3.
    const Case cases[] = {
        {5, 5, 6, 6},
        {5, 5, 7, 11},  // the seventh Add grows to 11
        {0, 0, 3, 3},   // delta 0 grows one element at a time
        {-1, 2, 3, 4},  // no elements at construction
    };
    for (const Case& c : cases) {
        // The unary plus turns each capture-free lambda into the function pointer that
        // check_growth takes.
        check_growth<long>(c.upper, c.delta, c.adds, c.capacity, +num);
        check_growth<std::string>(c.upper, c.delta, c.adds, c.capacity, +text);
    }
}

TEST(ValueArray, TextsGrowThroughResizeKeepingTheirContents)
{
    MY_TArrayAsVector<my_string> a(5, 5);
    EXPECT_EQ(a.capacity, 6);
    const char* names[] = {"Locus 0", "Locus 1", "", "Locus 3", "x", "Locus 5", "Locus 6"};
    for (const char* n : names)
        a.Add(my_string(n));
    EXPECT_EQ(a.capacity, 11);
    ASSERT_EQ(a.count, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(a[i].str, names[i]) << "element " << i;
    for (int i = 7; i < 11; ++i)
        EXPECT_STREQ(a[i].str, "");  // default-built, usable texts
}

TEST(ValueArray, ResizeKeepsEveryElementInUseOrNot)
{
    MY_TArrayAsVector<std::string> a(5, 5);
    a.Add("a");
    a[4] = "not in use";
    // Resize returns the new capacity and carries every slot over, even slot 4 beyond count.
    EXPECT_EQ(a.Resize(11), 11);
    EXPECT_EQ(a.capacity, 11);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a[4], "not in use");
    EXPECT_EQ(a[10], "");
}

TEST(ValueArray, ResizeToFewerElementsStaysInside)
{
    MY_TArrayAsVector<std::string> a(5, 5);
    for (const char* t : {"a", "b", "c", "d"})
        a.Add(t);
    // Shrinking below count cuts count to the new capacity, so no element lies outside the
    // storage.
    EXPECT_EQ(a.Resize(2), 2);
    EXPECT_EQ(a.capacity, 2);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a[1], "b");
    EXPECT_EQ(a.Resize(-1), 0);  // refused, nothing changes
    EXPECT_EQ(a.capacity, 2);
}

TEST(ValueArray, AddingOneOfItsOwnElementsWhileFull)
{
    MY_TArrayAsVector<std::string> texts(0, 1);
    texts.Add("first");
    // The array is full, so this Add grows it while its argument refers into the old storage; the
    // value must still arrive intact.
    texts.Add(texts[0]);
    EXPECT_EQ(texts[1], "first");

    MY_TArrayAsVector<double> numbers(0, 1);
    numbers.Add(2.5);
    numbers.Add(numbers[0]);
    EXPECT_EQ(numbers[1], 2.5);
}

TEST(ValueArray, ReallocateDiscardsTheContents)
{
    MY_TArrayAsVector<std::string> a;
    a.Add("x");
    a.Reallocate(4);
    EXPECT_EQ(a.capacity, 4);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a[0], "");
    // Reallocate(0) leaves no slots, so the next Add must grow from a capacity of 0.
    a.Reallocate(0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.count, 0);
    a.Add("y");  // grows from nothing
    EXPECT_EQ(a[0], "y");
}

TEST(ValueArray, AccessBetweenCountAndCapacityLeavesTheCount)
{
    MY_TArrayAsVector<int> a;
    a[7] = 3;
    EXPECT_EQ(a[7], 3);
    EXPECT_EQ(a.count, 0);
}

#ifndef NDEBUG
TEST(ValueArrayDeathTest, DebugBuildsStopAtAccessOutsideTheElements)
{
    MY_TArrayAsVector<int> a(2, 1);
    // a(2, 1) has capacity 3, so index 3 is just past it and -1 lies below zero; debug builds are
    // expected to stop at either.
    EXPECT_DEATH(a[3] = 1, "");
    EXPECT_DEATH(a[-1] = 1, "");
}
#endif

struct Huge {
    // One megabyte per element, so Reallocate(1 << 30) asks for far more memory than can be given.
    char bytes[1 << 20];
};

// Memory that runs out throws as new does, so that the work that needed it
// ends with its reason; the array keeps what it held.
TEST(ValueArray, ReallocateWithoutMemoryThrowsAndKeepsTheArray)
{
    MY_TArrayAsVector<Huge> a(0, 1);
    const int capacity = a.capacity;
    EXPECT_THROW(a.Reallocate(1 << 30), std::bad_alloc);
    EXPECT_EQ(a.capacity, capacity);
    EXPECT_EQ(a.count, 0);
}

TEST(ValueArraySort, DoublesAscend)
{
    const std::vector<std::vector<double>> cases = {
        {}, {7.0}, {3, 1, 2}, {2, 1}, {2, 2, 1}, {5, 4, 3, 2, 1, 0}, {-1.5, 1e300, 0, -0.0, 3, 3},
    };
    for (const auto& values : cases) {
        MY_TArrayAsVector<double> a;
        for (double v : values)
            a.Add(v);
        // At most 7 values sit in 11 slots here, so the slot after count exists; it must keep its
        // value through the sort, which shows the sort touches only the elements in use.
        a[a.count] = -99.0;  // not in use: must stay where it is
        a.quickSortArray();
        std::vector<double> expected = values;
        std::sort(expected.begin(), expected.end());
        for (int i = 0; i < a.count; ++i)
            EXPECT_EQ(a[i], expected[i]) << "slot " << i;
        EXPECT_EQ(a[a.count], -99.0);
    }
}

TEST(ValueArraySort, ManyRandomIntsAscend)
{
    std::mt19937 gen(17);
    MY_TArrayAsVector<int> a(0, 100);
    std::vector<int> expected;
    for (int k = 0; k < 1000; ++k) {
        // 1000 values below 50 give many repeats, so the sort must handle long runs of equal keys.
        int v = int(gen() % 50);
        a.Add(v);
        expected.push_back(v);
    }
    a.quickSortArray();
    std::sort(expected.begin(), expected.end());
    for (int i = 0; i < a.count; ++i)
        ASSERT_EQ(a[i], expected[i]) << "slot " << i;
}

TEST(ValueArraySort, PhasesByDecreasingCounterFirstOfEqualsInFront)
{
    struct Case {
        std::vector<int> counters;
        std::vector<int> sorted;
        int id_in_front;
    };
    const Case cases[] = {
        {{2, 5, 5, 1}, {5, 5, 2, 1}, 1},
        {{}, {}, -1},
        {{4}, {4}, 0},
        {{1, 9}, {9, 1}, 1},
        {{3, 1, 4, 1, 5, 9, 2, 6}, {9, 6, 5, 4, 3, 2, 1, 1}, 5},
    };
    for (const Case& c : cases) {
        MY_TArrayAsVector<Phase> a;
        // Capacity is set to exactly the number of phases, so no Add grows the array and no spare
        // slot follows the elements.
        a.Reallocate(static_cast<int>(c.counters.size()));
        for (size_t k = 0; k < c.counters.size(); ++k)
            a.Add(Phase{c.counters[k], int(k)});
        a.quickSortArray();
        ASSERT_EQ(a.count, static_cast<int>(c.sorted.size()));
        for (int i = 0; i < a.count; ++i)
            EXPECT_EQ(a[i].phaseCount, c.sorted[i]) << "slot " << i;
        // In the first case the two fives come from ids 1 and 2 and id 1 must end in front; in the
        // last case the single 9 comes from id 5.
        if (c.id_in_front >= 0) {
            EXPECT_EQ(a[0].id, c.id_in_front);
        }
    }
}

} // namespace

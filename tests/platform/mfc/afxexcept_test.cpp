// The class library's exceptions: which handler catches what, who ends a caught exception and
// when, the file exception's causes, and the collections' memory exception.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxexcept.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

namespace afxexcept_test {

// Shared by the tests through the CCounted destructor. Other tests raise it too, so whoever reads
// it must set it to 0 first.
int g_ended = 0;

// An exception that counts its deletions.
class CCounted : public CException {
    DECLARE_DYNAMIC(CCounted)
public:
    // FALSE makes Delete leave the object alone, as needed for one that was not created with new.
    explicit CCounted(BOOL autoDelete = TRUE) : CException(autoDelete) {}
    ~CCounted() override { ++g_ended; }
};
IMPLEMENT_DYNAMIC(CCounted, CException)

// The handler that caught what was thrown: "file", "memory", "resource", "any" or "none".
template <class Throw>
std::string CaughtBy(Throw thrower) {
    // Remains "none" when the thrower returns normally, since no handler then runs.
    std::string by = "none";
    TRY {
        thrower();
    }
    CATCH(CFileException, e) {
        by = "file";
    }
    AND_CATCH(CMemoryException, e) {
        by = "memory";
    }
    AND_CATCH(CResourceException, e) {
        by = "resource";
    }
    AND_CATCH_ALL(e) {
        by = "any";
    }
    END_CATCH_ALL
    return by;
}

TEST(CException, EachIsCaughtByTheHandlerOfItsClass) {
    // Plain function pointers suffice because none of these lambdas captures anything.
    struct Case {
        const char* what;
        void (*thrower)();
        const char* by;
    } cases[] = {
        {"memory", [] { AfxThrowMemoryException(); }, "memory"},
        {"resource", [] { AfxThrowResourceException(); }, "resource"},
        {"file", [] { AfxThrowFileException(CFileException::diskFull, ENOSPC, "KIV"); }, "file"},
        {"another kind", [] { THROW(new CCounted); }, "any"},
        {"nothing", [] {}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(CaughtBy(c.thrower), c.by) << c.what;
}

TEST(CException, TheMemoryAndResourceExceptionsAreMadeOnceAndOutliveDelete) {
    // Returns the address after calling Delete, so it suits only exceptions that Delete does not
    // free. The callers compare this address and read a member through it.
    auto caught = [](void (*thrower)()) {
        CException* seen = nullptr;
        try {
            thrower();
        } catch (CException* e) {
            seen = e;
            e->Delete();
        }
        return seen;
    };
    // The unary plus turns each lambda into a function pointer. Without it the two would have
    // different types and could not share one initializer list.
    for (auto thrower : {+[] { AfxThrowMemoryException(); }, +[] { AfxThrowResourceException(); }}) {
        CException* first = caught(thrower);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->m_bAutoDelete);
        // Throwing again yields the same address, so a single object is reused and nothing needs
        // allocating when memory has run out.
        EXPECT_EQ(caught(thrower), first);
    }
}

// A caught exception is ended once: by END_CATCH, by the handler that took it on after THROW_LAST,
// by Delete after a plain catch, or during unwinding when its handler throws another. One made
// without auto-delete is never deleted.
TEST(CException, ACaughtExceptionIsEndedOnceByWhoeverHoldsIt) {
    struct Case {
        const char* how;
        void (*run)();
        int ended;
    } cases[] = {
        {"caught by CATCH",
         [] {
             TRY {
                 THROW(new CCounted);
             }
             // The object stays usable throughout the handler; END_CATCH is what deletes it,
             // raising the count to 1.
             CATCH(CCounted, e) {
                 EXPECT_EQ(g_ended, 0) << "not before the block ends";
             }
             END_CATCH
         },
         1},
        {"thrown on with THROW_LAST",
         [] {
             TRY {
                 TRY {
                     THROW(new CCounted);
                 }
                 CATCH_ALL(e) {
                     // Throws the same object onward. The inner block must not delete it on the
                     // way, or the outer handler would receive a dead pointer; the count of 0
                     // there checks this.
                     THROW_LAST();
                 }
                 END_CATCH_ALL
             }
             CATCH(CCounted, e) {
                 EXPECT_EQ(g_ended, 0);
             }
             END_CATCH
         },
         1},
        {"a plain catch and Delete",
         [] {
             try {
                 THROW(new CCounted);
             } catch (CException* e) {
                 // A plain C++ handler has no closing macro to end the exception, so it has to
                 // call Delete itself.
                 e->Delete();
             }
         },
         1},
        {"a handler that throws another",
         [] {
             TRY {
                 TRY {
                     THROW(new CCounted);
                 }
                 CATCH(CCounted, e) {
                     // Control leaves the handler without reaching END_CATCH, so unwinding has to
                     // delete the first exception. The count is already 1 when the outer handler
                     // starts.
                     AfxThrowMemoryException();
                 }
                 END_CATCH
             }
             CATCH(CMemoryException, e) {
                 EXPECT_EQ(g_ended, 1) << "the first was ended on the way out";
             }
             END_CATCH
         },
         1},
        {"no auto-delete",
         [] {
             // Static, so it outlives the throw and the handler. Its destructor runs at program
             // exit, after the count of 0 has been checked.
             static CCounted kept(FALSE);
             TRY {
                 THROW(&kept);
             }
             CATCH(CCounted, e) {
             }
             END_CATCH
         },
         0},
    };
    for (const Case& c : cases) {
        // Each case starts from zero, so the deletions of one do not leak into the next.
        g_ended = 0;
        c.run();
        EXPECT_EQ(g_ended, c.ended) << c.how;
    }
}

// EACCES and EISDIR share one cause, while EPIPE has none of its own and falls back to
// genericException.
TEST(CFileException, CausesFollowTheSystemsErrors) {
    struct Case {
        int error;
        int cause;
    } cases[] = {
        {0, CFileException::none},
        {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles},
        {EACCES, CFileException::accessDenied},
        {EISDIR, CFileException::accessDenied},
        {EBADF, CFileException::invalidFile},
        {EIO, CFileException::hardIO},
        {ENOSPC, CFileException::diskFull},
        {EPIPE, CFileException::genericException},
    };
    for (const Case& c : cases) EXPECT_EQ(CFileException::ErrnoToException(c.error), c.cause) << "errno " << c.error;
    TRY {
        CFileException::ThrowErrno(ENOENT, "C:\\home\\KIV");
    }
    CATCH(CFileException, e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        // The original error number is kept beside the mapped cause, so nothing is lost where
        // several errors map to one cause.
        EXPECT_EQ(e->m_lOsError, ENOENT);
        EXPECT_STREQ(e->m_strFileName, "C:\\home\\KIV");
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
    }
    END_CATCH
}

// A collection that cannot grow throws the memory exception and keeps what it held.
TEST(Collections, RunningOutOfMemoryIsTheMemoryException) {
    struct Case {
        const char* what;
        bool (*grow)();  // whether the collection is as it was after the failed growth
    } cases[] = {
        {"an array's Add",
         [] {
             CUIntArray array;
             array.Add(1);
             // Set after the first Add, so that one succeeds and the growth for the second value
             // is what fails.
             afx::FailNextAllocations(1);
             bool thrown = CaughtBy([&] { array.Add(2); }) == "memory";
             // Add returns the new index. Getting 1 for the value 3 shows that the failed Add left
             // no slot behind and that the array can grow again.
             return thrown && array.GetSize() == 1 && array.Add(3) == 1;
         }},
        {"a list's AddTail",
         [] {
             CStringList list;
             list.AddTail("a");
             afx::FailNextAllocations(1);
             bool thrown = CaughtBy([&] { list.AddTail("b"); }) == "memory";
             // The failed node must not be counted or linked, so "a" is still the head of a list
             // of one.
             return thrown && list.GetCount() == 1 && list.GetHead() == "a";
         }},
        {"a size past what fits",
         [] {
             CUIntArray array;
             // At four bytes an element this asks for about twice INTPTR_MAX bytes. The size has
             // to be refused, not wrapped round to a small allocation.
             return CaughtBy([&] { array.SetSize(INTPTR_MAX / 2); }) == "memory" && array.IsEmpty();
         }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.grow()) << c.what;
    // Clears a failure that was armed but not used up, so it cannot strike a later test.
    afx::FailNextAllocations(0);
}

}  // namespace afxexcept_test

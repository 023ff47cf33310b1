// The two ArrX_Able operations. Init marks every element that starts before the end; a search
// hands out only elements that fit whole, so a size that is not a multiple of the element size
// can never give a caller room past the storage.
#include "errors/ArrX.h"

#include "errors/Errors.h"

#define ERRORS_UNIT "Arrx"

void ArrX_Able_init(ArrX_Able* able, void* storage, size_t size, size_t elemSize)
{
    able->begin = static_cast<char*>(storage);
    able->end = able->begin + size;
    for (char* p = able->begin; p < able->end; p += elemSize)
        *p = 0;
}

void* ArrX_Able_findFree(ArrX_Able* able, size_t elemSize)
{
    if (!able->begin)
        return nullptr;
    for (char* p = able->begin; p + elemSize <= able->end; p += elemSize)
        if (*p == 0)
            return p;
    return nullptr;
}

void* ArrX_Able_getFree(ArrX_Able* able, size_t elemSize)
{
    if (void* free = ArrX_Able_findFree(able, elemSize))
        return free;
    ERRORS_RAISE(ArrX_Err_Full, ArrX_Err_Full, "ArrX_Able が満杯です");
    return nullptr;
}

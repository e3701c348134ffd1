# same_pictures.py BEFORE AFTER: the outputs of /work/cmp/run_all.sh-style
# trees compared: PNG files by what they show (size, palette, text chunks,
# every pixel index, all chunk CRCs checked), every other file byte for byte.
# Prints the PNG bytes before and after.  Exit status 1 on any difference.
import sys, os, zlib, struct, filecmp
def decode(path):
    d=open(path,'rb').read(); assert d[:8]==b'\x89PNG\r\n\x1a\n'; i=8; idat=b''; meta=[]
    while i<len(d):
        n,=struct.unpack('>I',d[i:i+4]); t=d[i+4:i+8]; body=d[i+8:i+8+n]
        crc,=struct.unpack('>I',d[i+8+n:i+12+n]); assert zlib.crc32(t+body)==crc, (path,t)
        if t==b'IDAT': idat+=body
        else: meta.append((t,body))
        i+=12+n
    ihdr=dict(meta)[b'IHDR']; w,h=struct.unpack('>II',ihdr[:8]); raw=zlib.decompress(idat)
    bpp=1; out=bytearray(); prev=bytearray(w)
    for y in range(h):
        f=raw[y*(w+1)]; row=bytearray(raw[y*(w+1)+1:(y+1)*(w+1)])
        for x in range(w):
            a=row[x-1] if x else 0; b=prev[x]; c=prev[x-1] if x else 0
            if f==1: row[x]=(row[x]+a)&255
            elif f==2: row[x]=(row[x]+b)&255
            elif f==3: row[x]=(row[x]+(a+b)//2)&255
            elif f==4:
                p=a+b-c; pa,pb,pc=abs(p-a),abs(p-b),abs(p-c)
                row[x]=(row[x]+(a if pa<=pb and pa<=pc else b if pb<=pc else c))&255
        out+=row; prev=row
    return meta, bytes(out)
a,b=sys.argv[1],sys.argv[2]; diffs=0; sa=sb=0; npng=0
for root,dirs,files in os.walk(a):
    for f in files:
        pa=os.path.join(root,f); pb=os.path.join(b,os.path.relpath(pa,a))
        if not os.path.exists(pb): print('only in A:',pa); diffs+=1; continue
        if f.endswith('.png'):
            ma,xa=decode(pa); mb,xb=decode(pb); npng+=1; sa+=os.path.getsize(pa); sb+=os.path.getsize(pb)
            if ma!=mb or xa!=xb: print('PNG content differs:',pa); diffs+=1
        elif not filecmp.cmp(pa,pb,shallow=False): print('differs:',pa); diffs+=1
for root,dirs,files in os.walk(b):
    for f in files:
        pb=os.path.join(root,f)
        if not os.path.exists(os.path.join(a,os.path.relpath(pb,b))): print('only in B:',pb); diffs+=1
print(f'{npng} PNG files, same content: {"yes" if diffs==0 else "NO"}; bytes before {sa}, after {sb} ({(sb-sa)*100/sa:+.1f}%)')
sys.exit(1 if diffs else 0)

# Draws images/narv/kessra_pairing.png, the picture the pairing page shows while the user
# presses the processor's pairing button: a processor front with the button circled in red.
# Run from software/applications/ferrix; needs only the standard library.
import zlib, struct, math
W,H=1024,929
bg=(233,236,239)
px=[list(bg) for _ in range(W*H)]
def blend(i,c,a):
    p=px[i]
    for k in range(3): p[k]=int(p[k]*(1-a)+c[k]*a+0.5)
def rrect(x0,y0,x1,y1,r,c):
    for y in range(y0,y1):
        for x in range(x0,x1):
            dx=max(x0+r-x-0.5,0,x+0.5-(x1-r)); dy=max(y0+r-y-0.5,0,y+0.5-(y1-r))
            d=math.hypot(dx,dy)-r
            a=min(1,max(0,0.5-d))
            if a>0: blend(y*W+x,c,a)
def disc(cx,cy,r,c,ring=None):
    e=(ring or 0)+3
    for y in range(int(cy-r-e),int(cy+r+e)):
        for x in range(int(cx-r-e),int(cx+r+e)):
            d=math.hypot(x+0.5-cx,y+0.5-cy)
            if ring is None: a=min(1,max(0,r-d+0.5))
            else: a=min(1,max(0,ring/2-abs(d-r)+0.5))
            if a>0: blend(y*W+x,c,a)
rrect(112,250,912,680,28,(58,63,68))
rrect(140,280,884,650,18,(43,47,51))
rrect(180,330,420,370,6,(154,163,171))
rrect(180,400,420,420,4,(154,163,171))
rrect(180,440,380,460,4,(154,163,171))
disc(480,350,10,(85,194,113)); disc(520,350,10,(240,180,41))
rrect(560,520,840,610,8,(27,30,33))
disc(700,430,30,(207,212,217)); disc(700,430,18,(139,148,156))
disc(700,430,80,(214,40,40),ring=14)
raw=b''.join(b'\x00'+bytes(v for p in px[y*W:(y+1)*W] for v in p) for y in range(H))
def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
png=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',W,H,8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
open('resources/images/narv/kessra_pairing.png','wb').write(png)
